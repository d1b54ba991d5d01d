// The setting kinds and classes, the small setting classes, and the pool: names, copies and its form
// text.
#include "components/graphics/KWOCFCSettingObject.h"

#include "classlib/core/Streaming.h"
#include "components/graphics/KWO3DCaption.h"
#include "components/graphics/KWOBevel.h"
#include "components/graphics/KWOStyleManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A colour object of a class of its own: no kind, but a descendant of one.
class TShadeObject : public TKWOColorObject {
public:
  using TKWOColorObject::TKWOColorObject;
};

// Checks the mapping between kinds and classes in both directions, and that whatever has no
// counterpart yields a null class or cfcUnknown instead of an exception.
TEST(CFCSettingsTest, KindsAndClasses) {
  EXPECT_EQ(KWOCFCGetSettingsClass(cfcColor), TKWOColorObject::StaticClass());
  EXPECT_EQ(KWOCFCGetSettingsClass(cfcCtlSettings), TKWOCtlSettings::StaticClass());
  EXPECT_EQ(KWOCFCGetSettingsClass(cfcStyle), TKWOStyleObject::StaticClass());
  EXPECT_EQ(KWOCFCGetSettingsClass(cfcFont3D), TKWO3DCaption::StaticClass());
  EXPECT_EQ(KWOCFCGetSettingsClass(cfcFontFX), TKWOFxCaption::StaticClass());
  EXPECT_EQ(KWOCFCGetSettingsClass(cfcBevel), TKWOBevel::StaticClass());
  EXPECT_EQ(KWOCFCGetSettingsClass(cfcUnknown), nullptr);
#if !defined(_WIN32)
  EXPECT_EQ(KWOCFCGetSettingsClass(cfcFont), nullptr);  // the class library's graphics are the windows build's
#endif
  // By exact class: an Fx caption is a 3D caption, but of its own kind.
  EXPECT_EQ(KWOCFCGetSettingsKindClass(TKWOFxCaption::StaticClass()), cfcFontFX);
  EXPECT_EQ(KWOCFCGetSettingsKindClass(TKWOStyleObject::StaticClass()), cfcStyle);
  EXPECT_EQ(KWOCFCGetSettingsKindClass(TKWOObject::StaticClass()), cfcUnknown);
  EXPECT_EQ(KWOCFCGetSettingsKindClass(nullptr), cfcUnknown);
  TKWOCtlSettings settings(nullptr);
  EXPECT_EQ(KWOCFCGetSettingsKindObject(&settings), cfcCtlSettings);
  // The lower-case spelling also shows that the lookup ignores case.
  EXPECT_EQ(GetClass("tkwoctlsettings"), TKWOCtlSettings::StaticClass());  // registered by name
  // The caller owns the object made; the smart pointer frees it through the base class.
  std::unique_ptr<TPersistent> made(KWOCFCCreateSettingsObject(cfcColor));
  EXPECT_NE(dynamic_cast<TKWOColorObject*>(made.get()), nullptr);
  EXPECT_EQ(KWOCFCCreateSettingsObject(cfcUnknown), nullptr);
}

TEST(CFCSettingsTest, SmallSettingClassesNotifyChangesOnly) {
  int changes = 0;
  const TNotifyEvent counted = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
  TKWOColorObject color(nullptr);
  TKWOCtlSettings settings(nullptr);
  TKWOStyleObject style(nullptr);
  // One counter serves all three objects, so the totals below show that exactly one notification
  // came from each real change.
  color.OnChange = settings.OnChange = style.OnChange = counted;
  EXPECT_EQ(color.Color(), static_cast<TColor>(0x8000000F));
  EXPECT_FALSE(settings.Transparent());
  EXPECT_TRUE(settings.CtlXP());
  EXPECT_EQ(settings.GetSetStr(), "Transp.: False, CtlXP: True");
  EXPECT_EQ(color.GetSetStr(), "");

  // These four calls change nothing: clBtnFace equals the default colour, boolean 1 (CtlXP) is
  // already true, index 7 names no setting, and the style name is already empty.
  color.SetColor(clBtnFace);
  settings.SetBoolean(1, true);
  settings.SetBoolean(7, true);
  style.SetStyleName("");
  EXPECT_EQ(changes, 0);
  color.SetColor(clRed);
  settings.SetBoolean(0, true);
  style.SetStyleName("Blue");
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(settings.GetBoolean(0));
  // Reading an index without a setting gives false, just as writing one is ignored.
  EXPECT_FALSE(settings.GetBoolean(2));
  EXPECT_EQ(settings.GetSetStr(), "Transp.: True, CtlXP: True");

  TKWOCtlSettings copy(nullptr);
  copy.Assign(&settings);
  EXPECT_TRUE(copy.Transparent());
  TKWOStyleObject styleCopy(nullptr);
  styleCopy.Assign(&style);
  EXPECT_EQ(styleCopy.StyleName(), "Blue");
  // Assigning from a setting of another class is refused with an exception, not skipped silently.
  EXPECT_THROW(styleCopy.Assign(&color), EConvertError);
}

TEST(CFCSettingsTest, PoolNamesAreUnique) {
  TKWOCFCSettingObjects pool(nullptr);
  auto* a = new TKWOCtlSettings(nullptr);
  auto* b = new TKWOCtlSettings(nullptr);
  // An empty name is replaced by the class name and the lowest free number, so two objects of one
  // class get 0 and 1. The result is the object's index.
  EXPECT_EQ(pool.Add(a, ""), 0);
  EXPECT_EQ(pool.Add(b, ""), 1);
  EXPECT_EQ(pool.ObjName(0), "TKWOCtlSettings0");
  EXPECT_EQ(pool.ObjName(1), "TKWOCtlSettings1");
  // The existing index comes back and the new name is dropped: the object is still called
  // TKWOCtlSettings0 further down.
  EXPECT_EQ(pool.Add(a, "again"), 0);  // an object the pool has
  EXPECT_EQ(pool.Add(nullptr, "x"), -1);
  // Given a kind, the pool makes the object itself. Index 2 shows that the repeated and the null
  // additions took no place, and numbering starts at 0 again for another class.
  EXPECT_EQ(pool.Add(cfcColor), 2);
  EXPECT_EQ(pool.ObjName(2), "TKWOColorObject0");
  EXPECT_EQ(pool.Add(cfcUnknown), -1);

  // A name in use, given or written, becomes unique; an object's own name changes nothing.
  EXPECT_EQ(pool.Add(new TKWOStyleObject(nullptr), "tkwoctlsettings0"), 3);
  EXPECT_EQ(pool.ObjName(3), "tkwoctlsettings00");
  pool.SetObjName(1, "TKWOCtlSettings1");
  EXPECT_EQ(pool.ObjName(1), "TKWOCtlSettings1");
  pool.SetObjName(1, "TKWOColorObject0");
  EXPECT_EQ(pool.ObjName(1), "TKWOColorObject00");
  // An empty name brings back the default. Number 0 is taken by the first object, while 1 became
  // free when this one was renamed.
  pool.SetObjName(1, "");
  EXPECT_EQ(pool.ObjName(1), "TKWOCtlSettings1");
  EXPECT_EQ(pool.UniqueName("TKWOCtlSettings"), "TKWOCtlSettings2");
  EXPECT_EQ(pool.IndexOf("TKWOCOLOROBJECT0"), 2);
  EXPECT_EQ(pool.NameOfObject(a), "TKWOCtlSettings0");

  pool.Remove(a);
  EXPECT_EQ(pool.Count(), 3);
  EXPECT_EQ(pool.IndexOfObject(a), -1);
}

TEST(CFCSettingsTest, FindInstanceOfExactOrWithDescendants) {
  TKWOCFCSettingObjects pool(nullptr);
  pool.Add(new TShadeObject(nullptr), "shade");
  pool.Add(new TKWOStyleObject(nullptr), "style");
  pool.Add(new TKWOColorObject(nullptr), "color");
  const TClass color = TKWOColorObject::StaticClass();
  // The second argument asks for the exact class and the third is the index to start from. The
  // descendant at 0 satisfies the loose search; the exact one passes over it to 2. Starting at 3,
  // past the end, finds nothing.
  EXPECT_EQ(pool.FindInstanceOf(color, false, 0), 0);
  EXPECT_EQ(pool.FindInstanceOf(color, true, 0), 2);
  EXPECT_EQ(pool.FindInstanceOf(color, false, 1), 2);
  EXPECT_EQ(pool.FindInstanceOf(color, false, 3), -1);
  EXPECT_EQ(pool.FindInstanceOf(TKWOCtlSettings::StaticClass(), false, 0), -1);
}

TEST(CFCSettingsTest, PoolTextRoundTripsAndABadTextChangesNothing) {
  TKWOCFCSettingObjects pool(nullptr);
  auto* color = new TKWOColorObject(nullptr);
  color->SetColor(clRed);
  auto* settings = new TKWOCtlSettings(nullptr);
  // CtlXP is true by default, so false read back later must have come from the text.
  settings->SetBoolean(1, false);
  auto* style = new TKWOStyleObject(nullptr);
  style->SetStyleName(u8"Синий");
  pool.Add(color, "Hot colour");
  pool.Add(settings, "");
  pool.Add(style, "");
  const std::string text = pool.SaveToText();
  // Compares the text up to the second entry's class name: an entry is a list of class and object
  // name, followed by the object's properties as a collection item.
  EXPECT_EQ(text.substr(0, text.find("TKWOCtlSettings")),
            "object TKWOCFCSettingObjects\r\n  Contents = (\r\n    (\r\n      'TKWOColorObject'\r\n      'Hot colour')\r\n"
            "    <\r\n    item\r\n      Color = clRed\r\n    end>\r\n    (\r\n      '");

  TKWOCFCSettingObjects read(nullptr);
  read.LoadFromText(text);
  ASSERT_EQ(read.Count(), 3);
  EXPECT_EQ(read.ObjName(0), "Hot colour");
  EXPECT_EQ(static_cast<TKWOColorObject*>(read.Items(0))->Color(), clRed);
  EXPECT_FALSE(static_cast<TKWOCtlSettings*>(read.Items(1))->CtlXP());
  EXPECT_EQ(static_cast<TKWOStyleObject*>(read.Items(2))->StyleName(), AnsiString(u8"Синий"));
  EXPECT_EQ(read.SaveToText(), text);

  TKWOCFCSettingObjects copy(nullptr);
  copy.Assign(&pool);
  EXPECT_EQ(copy.SaveToText(), text);
  // Assign makes objects of its own; the two pools do not share them.
  EXPECT_NE(copy.Items(0), pool.Items(0));

  // Works on a copy and replaces the first occurrence. The fragment has to occur in the text,
  // otherwise replace throws for the position not found.
  auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = text;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  // Apart from the unknown class, the texts fail on a class that is no setting, an unknown
  // property, a string for a colour, a text cut in half, and a root object of another class.
  const struct {
    std::string text;
    bool classNotFound;
  } bad[] = {
      {replaced("'TKWOColorObject'", "'TNoSuchObject'"), true},
      {replaced("'TKWOColorObject'", "'TKWOStyleManager'"), false},  // registered, but no setting
      {replaced("Color = clRed", "Colour = clRed"), false},
      {replaced("Color = clRed", "Color = 'red'"), false},
      {text.substr(0, text.size() / 2), false},
      {"object TKWOColorObject\r\nend\r\n", false},
  };
  // Registered before the loop so that the class is found by name and then refused as no setting;
  // unregistered, it would be reported as not found.
  RegisterClass(TKWOStyleManager::StaticClass());
  for (const auto& b : bad) {
    try {
      read.LoadFromText(b.text);
      ADD_FAILURE() << b.text;
    } catch (const EReadError& e) {
      // Pos counts from 1 and gives 0 when the words are absent.
      EXPECT_EQ(e.Message().Pos("not found") > 0, b.classNotFound) << e.Message().Bytes();
    }
    // The pool still holds what it had before the failed load, so each bad text meets the same
    // starting state.
    EXPECT_EQ(read.SaveToText(), text);
  }
  // The class registry is shared by the whole program, so the entry is taken out again for later
  // tests.
  UnRegisterClass(TKWOStyleManager::StaticClass());
}

}  // namespace
