// The controller base and its change links: notification order, silence while updating or
// loading, and either side's end detaching the other.
#include "components/graphics/KWOBaseController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Records "<name>" for each notification, with a check that the sender is the controller.
TNotifyEvent Recorder(std::string& log, const char* name, TObject* expectedSender) {
  return TNotifyEvent::FromFunction([&log, name, expectedSender](TObject* sender) {
    EXPECT_EQ(sender, expectedSender);
    log += name;
  });
}

TEST(KWOBaseControllerTest, NotInheritableAndEmpty) {
  TKWOBaseController controller(nullptr);
  EXPECT_FALSE(controller.ComponentStyle().Contains(csInheritable));
  EXPECT_EQ(controller.LinkCount(), 0);
}

TEST(KWOBaseControllerTest, OwnEventThenLinksInRegistrationOrder) {
  TKWOBaseController controller(nullptr);
  std::string log;
  controller.OnChange = Recorder(log, "C", &controller);
  TKWOChangeLink a, b;
  a.OnChange = Recorder(log, "a", &controller);
  b.OnChange = Recorder(log, "b", &controller);
  controller.RegisterChanges(&b);
  controller.RegisterChanges(&a);
  controller.RegisterChanges(nullptr);
  controller.Change();
  EXPECT_EQ(log, "Cba");
}

TEST(KWOBaseControllerTest, SilentWhileUpdatingOrLoading) {
  TKWOBaseController controller(nullptr);
  std::string log;
  controller.OnChange = Recorder(log, "C", &controller);
  TKWOChangeLink link;
  link.OnChange = Recorder(log, "l", &controller);
  controller.RegisterChanges(&link);
  controller.BeginUpdate();
  controller.Change();
  EXPECT_EQ(log, "");
  controller.EndUpdate(true);
  EXPECT_EQ(log, "Cl");
  log.clear();
  controller.Loading();
  controller.Change();
  EXPECT_EQ(log, "");
  controller.Loaded();
  controller.Change();
  EXPECT_EQ(log, "Cl");
}

TEST(KWOBaseControllerTest, ControllerFreedFirstLeavesLinksDetached) {
  TKWOChangeLink link;
  {
    TKWOBaseController controller(nullptr);
    controller.RegisterChanges(&link);
    EXPECT_EQ(link.Sender(), &controller);
  }
  EXPECT_EQ(link.Sender(), nullptr);  // and its destructor touches no controller
}

TEST(KWOBaseControllerTest, LinkFreedFirstLeavesTheList) {
  TKWOBaseController controller(nullptr);
  auto link = std::make_unique<TKWOChangeLink>();
  controller.RegisterChanges(link.get());
  link.reset();
  EXPECT_EQ(controller.LinkCount(), 0);
  controller.Change();
}

TEST(KWOBaseControllerTest, UnregisteringAStrangerChangesNothing) {
  TKWOBaseController controller(nullptr), other(nullptr);
  TKWOChangeLink mine, stranger;
  controller.RegisterChanges(&mine);
  other.RegisterChanges(&stranger);
  controller.UnRegisterChanges(&stranger);
  EXPECT_EQ(controller.LinkCount(), 1);
  EXPECT_EQ(stranger.Sender(), &other);
}

// Registering twice keeps one entry, so that the link's end leaves nothing behind.
TEST(KWOBaseControllerTest, DuplicateRegistrationKeepsOneEntry) {
  TKWOBaseController controller(nullptr);
  std::string log;
  auto link = std::make_unique<TKWOChangeLink>();
  link->OnChange = Recorder(log, "l", &controller);
  controller.RegisterChanges(link.get());
  controller.RegisterChanges(link.get());
  EXPECT_EQ(controller.LinkCount(), 1);
  controller.Change();
  EXPECT_EQ(log, "l");
  link.reset();
  EXPECT_EQ(controller.LinkCount(), 0);
  controller.Change();
}

// A link registered with a second controller leaves the first.
TEST(KWOBaseControllerTest, MovedLinkLeavesItsFirstController) {
  auto first = std::make_unique<TKWOBaseController>(nullptr);
  TKWOBaseController second(nullptr);
  TKWOChangeLink link;
  first->RegisterChanges(&link);
  second.RegisterChanges(&link);
  EXPECT_EQ(first->LinkCount(), 0);
  EXPECT_EQ(link.Sender(), &second);
  first.reset();
  EXPECT_EQ(link.Sender(), &second);
}

// A handler that frees another link during the round: the freed link is not called.
TEST(KWOBaseControllerTest, LinkFreedDuringTheRoundIsSkipped) {
  TKWOBaseController controller(nullptr);
  std::string log;
  auto victim = std::make_unique<TKWOChangeLink>();
  TKWOChangeLink killer;
  killer.OnChange = TNotifyEvent::FromFunction([&](TObject*) {
    log += "k";
    victim.reset();
  });
  victim->OnChange = Recorder(log, "v", &controller);
  controller.RegisterChanges(&killer);
  controller.RegisterChanges(victim.get());
  controller.Change();
  EXPECT_EQ(log, "k");
}

}  // namespace
