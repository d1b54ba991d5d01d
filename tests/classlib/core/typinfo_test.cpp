/*
 * Checks the run-time type information of the class library: names of enumerations and sets,
 * classes found by name, published properties and event methods. TWideControl publishes properties
 * of its own on top of TControl's, while TPlainControl publishes nothing, so the two show how
 * metadata is inherited, replaced or left as it was. The property tests go from a class to its
 * property entry and then to a live object's value; the event test binds a method to a form and
 * looks it up again. Class registration outlasts an object, so the test that registers a class
 * also removes it.
 */
#include "classlib/core/TypInfo.h"

#include "tests/classlib/core/FormClasses.h"

#include <gtest/gtest.h>

using namespace formtest;

namespace {

// A subclass that declares a property again with another default, and adds one.
class TWideControl : public TControl {
  // Publish is defined below with no declaration written here, so the macro has to supply it.
  KESTRUM_CLASS(TWideControl, TControl)
public:
  using TControl::TControl;
  int Extra = 0;
};
void TWideControl::Publish(TPublisher<TWideControl>& p) {
  // Left is the inherited member, so this changes only the metadata: a new control does not start
  // at 10, and its Left therefore counts as stored.
  p.Property("Left", &TWideControl::Left).Default(10);
  p.Property("Extra", &TWideControl::Extra).Stored(false);
}

// A subclass without a declaration of its own.
class TPlainControl : public TControl {
public:
  using TControl::TControl;
};

TEST(TypInfoTest, EnumerationAndSetNames) {
  // The null pointer is there for its type alone, which selects the enumeration.
  const TTypeInfo* align = KestrumEnumTypeInfo(static_cast<TAlignment*>(nullptr));
  EXPECT_EQ(align->Names.size(), 3u);
  EXPECT_EQ(GetEnumName(align, 2), "taRight");
  // The names have indexes 0 to 2; an index past them gives an empty name and no exception.
  EXPECT_EQ(GetEnumName(align, 3), "");
  EXPECT_EQ(GetEnumValue(align, "TACENTER"), 1);
  EXPECT_EQ(GetEnumValue(align, "taNone"), -1);
  const TTypeInfo* sides = typinfo_detail::TypeOf<TSides>();
  EXPECT_EQ(SetToString(sides, (TSides{sdLeft, sdBottom}).Bits(), true), "[sdLeft,sdBottom]");
  EXPECT_EQ(StringToSet(sides, "[sdTop, sdRight]"), (TSides{sdTop, sdRight}).Bits());
  EXPECT_EQ(StringToSet(sides, "[]"), 0u);
  EXPECT_THROW(StringToSet(sides, "[sdUp]"), EConvertError);
  EXPECT_EQ(GetEnumName(typinfo_detail::TypeOf<bool>(), 1), "True");
}

TEST(TypInfoTest, ClassesByNameAndAlongTheHierarchy) {
  RegisterClass(TWideControl::StaticClass());
  EXPECT_EQ(GetClass("twidecontrol"), TWideControl::StaticClass());
  EXPECT_EQ(FindClass("TWideControl")->ClassParent(), TControl::StaticClass());
  EXPECT_TRUE(TWideControl::StaticClass()->InheritsFrom(ClassInfo<TComponent>()));
  EXPECT_FALSE(TControl::StaticClass()->InheritsFrom(TWideControl::StaticClass()));
  // The class must leave the registry before the lookups below, which expect it to be unknown:
  // GetClass then returns null, whereas FindClass raises.
  UnRegisterClass(TWideControl::StaticClass());
  EXPECT_EQ(GetClass("TWideControl"), nullptr);
  try {
    FindClass("TWideControl");
    // Reached only if FindClass returns; the try block is used because the message is checked too.
    FAIL();
  } catch (const EClassNotFound& e) {
    EXPECT_EQ(e.Message(), "Class TWideControl not found");
  }

  TPlainControl plain(nullptr);
  TWideControl wide(nullptr);
  // Without a declaration of its own, an object reports the nearest ancestor that has one.
  EXPECT_EQ(ClassOf(&plain), TControl::StaticClass());
  EXPECT_EQ(ClassOf(&wide), TWideControl::StaticClass());
  EXPECT_EQ(ClassOf(plain.Font()), TFont::StaticClass());
}

TEST(TypInfoTest, InheritedPropertiesKeepTheirPlaceAndRedeclaredOnesReplaceThem) {
  TClass cls = TWideControl::StaticClass();
  const auto& props = cls->Properties();
  // Stops the test here if the list is too short for the indexes used below.
  ASSERT_GE(props.size(), 4u);
  EXPECT_EQ(props[0]->Name, "Name");
  EXPECT_EQ(props[2]->Name, "Left");
  // The new entry takes over the inherited position 2 but names the subclass as its declarer;
  // TControl's own entry keeps its default of 0.
  EXPECT_EQ(props[2]->DeclaringClass, cls);
  EXPECT_EQ(props.back()->Name, "Extra");
  EXPECT_EQ(cls->FindProperty("LEFT")->OrdDefault, 10);
  EXPECT_EQ(TControl::StaticClass()->FindProperty("Left")->OrdDefault, 0);
  EXPECT_EQ(cls->FindProperty("Nope"), nullptr);
}

TEST(TypInfoTest, StoredAndDefaultValuesDecideWhatIsWritten) {
  TWideControl c(nullptr);
  TClass cls = ClassOf(&c);
  struct Case {
    const char* property;
    bool stored;
  };
  // Fresh values: Left differs from the default its class declares again (10); the others are
  // at their defaults, a float without one at 0, strings empty; Extra is never stored.
  c.Extra = 5;
  for (const Case& k : {Case{"Left", true}, Case{"Sides", false}, Case{"Visible", false}, Case{"Ratio", false},
                        Case{"Caption", false}, Case{"Color", false}, Case{"Extra", false}}) {
    SCOPED_TRACE(k.property);
    EXPECT_EQ(cls->FindProperty(k.property)->IsStored(&c), k.stored);
  }
  // Equal to the default declared again, so Left is no longer written, although TControl's default
  // is 0.
  c.Left = 10;
  // An empty set is not the default here, a new control having [sdLeft,sdTop], so it has to be
  // written.
  c.Sides = {};
  c.Ratio = 2;
  c.Caption = "x";
  for (const Case& k : {Case{"Left", false}, Case{"Sides", true}, Case{"Ratio", true}, Case{"Caption", true}}) {
    SCOPED_TRACE(k.property);
    EXPECT_EQ(cls->FindProperty(k.property)->IsStored(&c), k.stored);
  }
}

TEST(TypInfoTest, PropertiesByName) {
  TControl c(nullptr);
  SetOrdProp(&c, "Alignment", taRight);
  EXPECT_EQ(c.Alignment, taRight);
  EXPECT_EQ(GetOrdProp(&c, "alignment"), taRight);
  SetStrProp(&c, "Caption", "abc");
  // Hint is a UnicodeString, so the 1251 text is converted on the way in.
  SetStrProp(&c, "Hint", "Ж"_a);
  EXPECT_EQ(GetStrProp(&c, "Caption"), "abc");
  EXPECT_EQ(c.Hint, UnicodeString(u"Ж"));
  EXPECT_EQ(GetPropValueText(&c, GetPropInfo(&c, "Color")), "clBtnFace");
  EXPECT_EQ(GetPropValueText(&c, GetPropInfo(&c, "Sides")), "[sdLeft,sdTop]");
  EXPECT_THROW(GetPropInfo(&c, "Nope"), EPropertyError);
  // Font holds an object, not an ordinal, so setting it by number is refused.
  EXPECT_THROW(SetOrdProp(&c, "Font", 1), EPropertyError);
}

// The names that a property's type reports, as a style key names them (Color:TColor): the C++ type's,
// the class's declared name, or the alias given with TypeName, which changes nothing else.
TEST(TypInfoTest, PropertiesReportTheirDeclaredTypeNames) {
  const TClass cls = TControl::StaticClass();
  const struct {
    const char* property;
    const char* type;
  } cases[] = {{"Left", "Integer"},      {"Caption", "AnsiString"}, {"Hint", "UnicodeString"}, {"Visible", "Boolean"},
               {"Alignment", "TAlignment"}, {"Ratio", "Double"},       {"Color", "TColor"},          {"Sides", "TSides"},
               {"Font", "TFont"},          {"Items", "TStringList"},  {"Columns", "TCollection"},    {"Buddy", "TControl"}};
  for (const auto& c : cases) EXPECT_EQ(cls->FindProperty(c.property)->TypeInfo->Name, c.type) << c.property;

  const TTypeInfo* sides = cls->FindProperty("Sides")->TypeInfo;
  EXPECT_EQ(sides->Kind, tkSet);
  EXPECT_EQ(StringToSet(sides, "[sdRight]"), (TSides{sdRight}).Bits());
  const TPropInfo* color = cls->FindProperty("Color");
  // The alias changes the reported name only: the kind stays integer, and the value is still
  // written as a colour name.
  EXPECT_EQ(color->Kind(), tkInteger);
  TControl c(nullptr);
  EXPECT_EQ(GetPropValueText(&c, color), "clBtnFace");
  // One copy per type and name, shared by every property that names it.
  EXPECT_EQ(typinfo_detail::NamedType(typinfo_detail::IntegerType(), "TColor"), color->TypeInfo);
  // Another name over the same integer type gives a separate entry, so comparing pointers tells
  // the aliases apart.
  EXPECT_NE(typinfo_detail::NamedType(typinfo_detail::IntegerType(), "TCursor"), color->TypeInfo);
}

TEST(TypInfoTest, EventsKeepTheirSignatureAndCompareByBinding) {
  TForm form(nullptr);
  TClass cls = ClassOf(&form);
  const TMethodInfo* click = cls->FindMethod("buttonclick");
  ASSERT_NE(click, nullptr);
  const TMethodValue bound = click->BindTo(&form);
  EXPECT_EQ(*bound.Signature(), typeid(TNotifyEvent));
  EXPECT_EQ(bound.As<void(TObject*)>(), TNotifyEvent(&form, &TForm::ButtonClick));
  // The signature is checked when the event is taken out, so a mismatch raises before anything can
  // be called with the wrong arguments.
  EXPECT_THROW(bound.As<void(TObject*, int)>(), EInvalidCast);
  EXPECT_EQ(cls->FindMethodOf(&form, bound), click);
  TForm other(nullptr);
  // The instance is compared as well as the method: a value bound to form does not match other.
  EXPECT_EQ(cls->FindMethodOf(&other, bound), nullptr);
  // An empty value equals one made from an unassigned event.
  EXPECT_EQ(TMethodValue(), TMethodValue(TNotifyEvent()));
}

}  // namespace
