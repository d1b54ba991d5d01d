// The device and pause seams: the table of failing calls until one is installed, and the
// simulated module behind the table with its call log.
#include <gtest/gtest.h>

#include "app/DeviceApi.h"
#include "tests/app/SimDevice.h"

namespace {

// Checks the device table in both of its states. With nothing installed, the calls tried return
// DeviceLibraryMissing and no descriptor is made. While a TSimDevice lives, the entries reach its
// simulated module, and its lists hold the calls and pauses in order; when it is destroyed, the
// failing table returns.
TEST(DeviceApiTest, WithoutALibraryEveryCallFailsAndNoDescriptorIsMade) {
  const TDeviceApi& api = DeviceApi();
  EXPECT_EQ(api.Q717_Create(), nullptr);
  double hz = 1.0;
  EXPECT_EQ(api.Q717_GetRefFreqValue(nullptr, &hz), DeviceLibraryMissing);
  // A failing call leaves the caller's output as it was.
  EXPECT_EQ(hz, 1.0);
  uint32_t count = 7;
  EXPECT_EQ(api.Z83_UsbGetSerialList(nullptr, 0, 0, &count), DeviceLibraryMissing);
  EXPECT_EQ(count, 7u);
  EXPECT_EQ(api.Q717_AsyncOutDac(nullptr, 0, 1.0, 3), DeviceLibraryMissing);
}

TEST(DeviceApiTest, TheSimulatedModuleAnswersThroughTheTableAndEveryCallIsLogged) {
  {
    // The inner scope destroys the device before the last check.
    TSimDevice device;
    const TDeviceApi& api = DeviceApi();
    const Q717HANDLE h = api.Q717_Create();
    ASSERT_NE(h, nullptr);
    uint32_t count = 0;
    // Without a list the call returns 0 and gives the number through count; with one, it returns
    // how many serials it wrote.
    EXPECT_EQ(api.Z83_UsbGetSerialList(nullptr, 0, 0, &count), 0);
    ASSERT_EQ(count, 1u);
    char serials[16][32] = {};
    EXPECT_EQ(api.Z83_UsbGetSerialList(serials, count, 0, nullptr), 1);
    EXPECT_STREQ(serials[0], "Z83-000117");
    EXPECT_EQ(api.Z83_OpenUsb(h, serials[0]), 0);
    TDeviceInfo info{};
    EXPECT_EQ(api.Q717_GetDevInfo(h, &info), 0);
    EXPECT_STREQ(info.DeviceName, "Z83");
    EXPECT_EQ(info.FirmwareVersion, 0x02050100u);
    EXPECT_EQ(api.Q717_AsyncOutDac(h, 1, -2.5, 3), 0);
    EXPECT_EQ(device.DacOutput(h, 1), -2.5);
    Pause(100);
    Pause(50);
    EXPECT_EQ(device.Calls(),
              (std::vector<std::string>{"Q717_Create()", "Z83_UsbGetSerialList(null, 0, 0)",
                                        "Z83_UsbGetSerialList(list, 1, 0)", "Z83_OpenUsb(\"Z83-000117\")",
                                        "Q717_GetDevInfo()", "Q717_AsyncOutDac(1, -2.5, 3)"}));
    // Pauses are kept in a list of their own, so they don't appear among the calls above.
    EXPECT_EQ(device.Pauses(), (std::vector<std::uint32_t>{100, 50}));
  }
  EXPECT_EQ(DeviceApi().Q717_Create(), nullptr);  // the failing table again
}

}  // namespace
