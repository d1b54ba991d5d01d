// The container of the four lists, its form-file control and the global container with its idents.
#include "components/graphics/KWOContainerWindows.h"

#include "classlib/core/Streaming.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test has a global container of its own.
class KWOContainerTest : public ::testing::Test {
protected:
  void SetUp() override { KWOCreateGlobalContainer(); }
  void TearDown() override { KWOFreeGlobalContainer(); }
};

struct Counter {
  int calls = 0;
  TObject* sender = nullptr;
  void Changed(TObject* s) {
    ++calls;
    sender = s;
  }
};

void addStrings(TKWOStringList* list, const char* text) {
  auto* item = static_cast<TKWOStringListItem*>(list->GetItem(list->Add()));
  item->List()->Add(text);
}

// A change of any of the four lists is the container's change, its links told too.
TEST_F(KWOContainerTest, ListChangesAreTheContainersChanges) {
  TKWOContainer container(nullptr);
  Counter own, linked;
  container.OnChange = TNotifyEvent(&own, &Counter::Changed);
  TKWOChangeLink link;
  link.OnChange = TNotifyEvent(&linked, &Counter::Changed);
  container.RegisterChanges(&link);

  container.ImageList()->Add(nullptr);
  container.BitmapList()->Add(nullptr);
  container.WaveList()->Add();
  addStrings(container.StringList(), "a");
  EXPECT_GE(own.calls, 4);
  EXPECT_EQ(own.calls, linked.calls);
  EXPECT_EQ(linked.sender, &container);
  // Nothing of an undesigned container reaches the global one.
  EXPECT_EQ(KWOContainer->ImageList()->GetCount(), 0);

  TKWOContainer copy(nullptr);
  copy.SetStringList(container.StringList());
  copy.SetImageList(container.ImageList());
  EXPECT_EQ(copy.StringList()->GetCount(), 1);
  EXPECT_EQ(copy.ImageList()->GetCount(), 1);
}

TEST_F(KWOContainerTest, DesigningContainerCopiesIntoTheGlobalOne) {
  TKWOContainer container(nullptr);
  container.SetDesigning(true);
  addStrings(container.StringList(), "one");
  container.BitmapList()->Add(nullptr);
  ASSERT_EQ(KWOContainer->StringList()->GetCount(), 1);
  EXPECT_EQ(static_cast<TKWOStringListItem*>(KWOContainer->StringList()->GetItem(0))->List()->Strings(0), "one");
  EXPECT_EQ(KWOContainer->BitmapList()->GetCount(), 1);
  EXPECT_EQ(KWOContainer->WaveList()->GetCount(), 0);
}

// A designing control has a container of its own, copied into the global one while it lives.
TEST_F(KWOContainerTest, DesigningControlOwnsItsContainer) {
  TComponent form(nullptr);
  form.SetDesigning(true);
  auto* ctrl = new TKWOContainerCtrl(&form);
  ASSERT_NE(ctrl->Container(), nullptr);
  ASSERT_NE(ctrl->Container(), KWOContainer);
  addStrings(ctrl->Container()->StringList(), "designed");
  EXPECT_EQ(KWOContainer->StringList()->GetCount(), 1);
  delete ctrl;
  EXPECT_EQ(KWOContainer->StringList()->GetCount(), 0);
}

class TGlobalListHolder : public TComponent {
  KESTRUM_CLASS(TGlobalListHolder, TComponent)

public:
  using TComponent::TComponent;
  TKWOCustomImageList* images = nullptr;

  // A control naming a global list by its ident.
  void DefineProperties(TFiler* filer) override {
    TComponent::DefineProperties(filer);
    filer->DefineProperty("Images", TReaderProc(this, &TGlobalListHolder::readImages), TWriterProc(this, &TGlobalListHolder::writeImages),
                          KWOIsGlobalIdent(images));
  }

private:
  void readImages(TReader* reader) { images = KWOReadGlobalIdent(reader); }
  void writeImages(TWriter* writer) { KWOWriteGlobalIdent(writer, images); }
};
void TGlobalListHolder::Publish(TPublisher<TGlobalListHolder>&) {}

// The control keeps the global container's non-empty lists in the form file and reads them back.
TEST_F(KWOContainerTest, ControlKeepsTheListsInFormFiles) {
  RegisterClasses({TGlobalListHolder::StaticClass(), TKWOContainerCtrl::StaticClass()});
  TGlobalListHolder holder(nullptr);
  holder.SetName("Holder1");
  auto* ctrl = new TKWOContainerCtrl(&holder);
  ctrl->SetName("Lists");
  ASSERT_EQ(ctrl->Container(), KWOContainer);
  addStrings(KWOContainer->StringList(), "kept");
  KWOContainer->ImageList()->Add(nullptr);
  const std::string text = WriteComponentText(&holder);
  EXPECT_NE(text.find("StringList = {"), std::string::npos);
  EXPECT_NE(text.find("ImageList = {"), std::string::npos);
  EXPECT_EQ(text.find("WaveList"), std::string::npos);
  EXPECT_EQ(text.find("BitmapList"), std::string::npos);

  KWOContainer->StringList()->Clear();
  KWOContainer->ImageList()->Clear();
  TGlobalListHolder back(nullptr);
  ReadComponentText(text, &back);
  ASSERT_EQ(KWOContainer->StringList()->GetCount(), 1);
  EXPECT_EQ(static_cast<TKWOStringListItem*>(KWOContainer->StringList()->GetItem(0))->List()->Strings(0), "kept");
  EXPECT_EQ(KWOContainer->ImageList()->GetCount(), 1);
}

TEST_F(KWOContainerTest, GlobalIdents) {
  RegisterClasses({TGlobalListHolder::StaticClass()});
  TKWOImageList local(nullptr);
  EXPECT_FALSE(KWOIsGlobalIdent(&local));
  EXPECT_FALSE(KWOIsGlobalIdent(nullptr));
  const struct {
    TKWOCustomImageList* list;
    const char* text;
  } cases[] = {{KWOContainer->ImageList(), "Images = KWOIML30"}, {KWOContainer->BitmapList(), "Images = KWOBML30"}};
  for (const auto& c : cases) {
    TGlobalListHolder holder(nullptr);
    holder.SetName("Holder1");
    holder.images = c.list;
    EXPECT_TRUE(KWOIsGlobalIdent(c.list));
    const std::string text = WriteComponentText(&holder);
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
    TGlobalListHolder back(nullptr);
    ReadComponentText(text, &back);
    EXPECT_EQ(back.images, c.list);
  }
  // An identifier naming no global list reads as none.
  TGlobalListHolder other(nullptr);
  other.images = &local;
  ReadComponentText("object Holder1: TGlobalListHolder\r\n  Images = KWOWVL30\r\nend\r\n", &other);
  EXPECT_EQ(other.images, nullptr);
}

}  // namespace
