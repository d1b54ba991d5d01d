// The program's imports: each entry of the table reaches the call of its name in the device
// libraries (beside the test program, over the default simulated module).
#include <gtest/gtest.h>

#include "app/DeviceApi.h"

namespace {

TEST(ImportedDeviceApiTest, EachEntryReachesItsCall) {
  const TDeviceApi& api = ImportedDeviceApi();
  const Q717HANDLE h = api.Q717_Create();
  ASSERT_NE(h, nullptr);
  uint32_t count = 0;
  ASSERT_EQ(api.Z83_UsbGetSerialList(nullptr, 0, 0, &count), 0);
  ASSERT_EQ(count, 1u);
  char serials[16][32] = {};
  ASSERT_EQ(api.Z83_UsbGetSerialList(serials, 1, 0, nullptr), 1);
  ASSERT_EQ(api.Z83_OpenUsb(h, serials[0]), 0);
  TDeviceInfo info{};
  ASSERT_EQ(api.Q717_GetDevInfo(h, &info), 0);
  EXPECT_STREQ(info.Serial, serials[0]);

  EXPECT_EQ(api.Q717_SetRefFreq(h, 48000000), 0);
  EXPECT_EQ(api.Q717_SetSyncMode(h, 0), 0);
  EXPECT_EQ(api.Q717_SetSyncStartMode(h, 0), 0);
  double ref = 0;
  EXPECT_EQ(api.Q717_GetRefFreqValue(h, &ref), 0);
  EXPECT_EQ(ref, 48e6);
  EXPECT_EQ(api.Q717_SetLChannelCount(h, 2), 0);
  uint32_t channels = 0;
  EXPECT_EQ(api.Q717_GetLChannelCount(h, &channels), 0);
  EXPECT_EQ(channels, 2u);
  EXPECT_EQ(api.Q717_SetLChannel(h, 0, 0, 0, 0, 0), 0);
  EXPECT_EQ(api.Q717_SetLChannel(h, 1, 1, 0, 0, 0), 0);
  EXPECT_EQ(api.Q717_SetAdcFreqDivider(h, 480), 0);
  EXPECT_EQ(api.Q717_SetAdcInterframeDelay(h, 0), 0);
  double adc = 0, frame = 0;
  EXPECT_EQ(api.Q717_GetAdcFreq(h, &adc, &frame), 0);
  EXPECT_EQ(adc, 100000.0);
  EXPECT_EQ(frame, 50000.0);
  adc = 250000.0, frame = 0.0;
  EXPECT_EQ(api.Q717_SetAdcFreq(h, &adc, &frame), 0);
  EXPECT_EQ(frame, 125000.0);
  // The module's own pair, Second before First: the conversion then gives the true volts.
  EXPECT_EQ(api.Q717_SetAdcCoef(h, 0, info.AdcCoefs[0].Second, info.AdcCoefs[0].First), 0);
  EXPECT_EQ(api.Q717_Configure(h, 0), 0);
  EXPECT_EQ(api.Q717_StreamsEnable(h, 1), 0);
  EXPECT_EQ(api.Q717_StreamsStart(h), 0);
  uint32_t raw[4] = {};
  EXPECT_EQ(api.Q717_Recv(h, raw, 4, 500), 4);
  EXPECT_EQ(api.Q717_StreamsDisable(h, 1), 0);
  double volts[4] = {};
  uint32_t words = 4;
  EXPECT_EQ(api.Q717_ProcessAdcData(h, raw, volts, &words, 1), 0);
  EXPECT_EQ(words, 4u);
  EXPECT_NEAR(volts[0], 1.25, 1e-3);  // channel 0 of the default module
  EXPECT_EQ(api.Q717_StreamsStop(h), 0);
  EXPECT_EQ(api.Q717_AsyncOutDac(h, 0, 1.0, 3), 0);
  EXPECT_EQ(api.Q717_Close(h), 0);
  EXPECT_EQ(api.Q717_Free(h), 0);
}

}  // namespace
