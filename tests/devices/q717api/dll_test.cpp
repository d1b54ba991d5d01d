// q717api.dll and r717api.dll as their callers see them: every call exported by name and by
// its ordinal, and the main program's named calls through the import libraries against the
// built-in simulated module.
#include "classlib/core/WinApi.h"
#include "devices/q717api/q717api.h"
#include "devices/r717api/r717api.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Export {
  const char* name;
  WORD ordinal;
};

// Callers may bind by number alone, so a changed ordinal breaks them even when the name still
// resolves.
const Export kQ717Exports[] = {
    {"Q717_GetRefFreqValue", 1},    {"Q717_SetAdcFreqDivider", 2}, {"Q717_SetAdcInterframeDelay", 3},
    {"Q717_GetAdcFreq", 4},         {"Q717_GetLChannelCount", 5},  {"Q717_SetAdcCoef", 6},
    {"Q717_StreamsDisable", 7},     {"Q717_ProcessAdcData", 8},    {"Q717_AsyncOutDac", 9},
    {"Q717_Close", 17},             {"Q717_Configure", 18},        {"Q717_Create", 19},
    {"Q717_Free", 29},              {"Q717_ReleaseDeviceList", 30}, {"Q717_GetDevInfo", 34},
    {"Q717_GetErrorText", 36},      {"Q717_GetVersion", 38},       {"Q717_GetRecvStatus", 40},
    {"Q717_OpenDevice", 51},        {"Q717_ProcessData", 60},      {"Q717_Recv", 62},
    {"Q717_SetAdcFreq", 66},        {"Q717_SetIntLineSource", 71}, {"Q717_SetLChannel", 75},
    {"Q717_SetLChannelCount", 76},  {"Q717_SetRefFreq", 80},       {"Q717_SetSyncMode", 83},
    {"Q717_SetSyncStartMode", 84},  {"Q717_StreamsEnable", 86},    {"Q717_StreamsStart", 87},
    {"Q717_StreamsStop", 88},
};
const Export kR717Exports[] = {{"Z83_UsbGetSerialList", 1}, {"Z83_OpenUsb", 2}, {"Z83_GetDeviceList", 3}};

// The module is not unloaded here, which lets the test below find it again with GetModuleHandleW.
void checkExports(const wchar_t* dll, const Export* exports, std::size_t count) {
  HMODULE module = LoadLibraryW(dll);
  ASSERT_NE(module, nullptr);
  for (std::size_t i = 0; i < count; ++i) {
    const FARPROC byName = GetProcAddress(module, exports[i].name);
    const FARPROC byOrdinal = GetProcAddress(module, MAKEINTRESOURCEA(exports[i].ordinal));
    EXPECT_NE(byName, nullptr) << exports[i].name;
    // Two null results would compare equal, so the check for null above is needed as well.
    EXPECT_EQ(byName, byOrdinal) << exports[i].name << " is not ordinal " << exports[i].ordinal;
  }
}

class DllTest : public ::testing::Test {
 protected:
  // Runs once before the first test of this fixture, so the variable is gone before any call to
  // the device. An empty value in _putenv removes it.
  static void SetUpTestSuite() {
    // The built-in module, whatever the environment says.
    _putenv("KESTRUM_SIM_CONFIG=");
  }
};

TEST_F(DllTest, EveryCallIsExportedByNameAndOrdinal) {
  checkExports(L"q717api.dll", kQ717Exports, std::size(kQ717Exports));
  checkExports(L"r717api.dll", kR717Exports, std::size(kR717Exports));
  // The console utility's way: a call taken by ordinal alone.
  using Version = uint32_t(Q717_CALL*)();
  // 38 is Q717_GetVersion in the table above. The cast must match its real signature and calling
  // convention, as nothing checks a call made through a bare address.
  const auto version = reinterpret_cast<Version>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"q717api.dll"), MAKEINTRESOURCEA(38))));
  ASSERT_NE(version, nullptr);
  EXPECT_EQ(version(), 0x01020300u);
}

TEST_F(DllTest, MainProgramCallsReadTheBuiltInModule) {
  uint32_t count = 0;
  // The first call passes no buffer and only asks for the count. The second fills the array and
  // returns the number of entries written.
  ASSERT_EQ(Z83_UsbGetSerialList(nullptr, 0, 0, &count), 0);
  ASSERT_EQ(count, 1u);
  char serials[16][32];
  // Filling with a letter ensures that the zero ending each string comes from the call and not
  // from the array.
  std::memset(serials, 'x', sizeof serials);
  ASSERT_EQ(Z83_UsbGetSerialList(serials, count, 0, nullptr), 1);
  EXPECT_STREQ(serials[0], "Z83-000117");

  std::vector<TDeviceRecord> records(count);
  ASSERT_EQ(Z83_GetDeviceList(records.data(), count, 0, nullptr), 1);
  // The strings are read at fixed byte offsets, 4 and 36, so a shift in the layout of the record
  // fails here.
  const auto* bytes = reinterpret_cast<const char*>(records.data());
  EXPECT_STREQ(bytes + 4, "Z83");
  EXPECT_STREQ(bytes + 36, "Z83-000117");
  EXPECT_EQ(Q717_ReleaseDeviceList(records.data(), count), 0);

  Q717HANDLE h = Q717_Create();
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(Z83_OpenUsb(h, serials[0]), 0);
  TDeviceInfo info;
  ASSERT_EQ(Q717_GetDevInfo(h, &info), 0);
  EXPECT_STREQ(info.DeviceName, "Z83");
  EXPECT_EQ(info.DevFlags & 1, 1u);
  EXPECT_EQ(info.FirmwareVersion, 0x02050100u);
  EXPECT_EQ(info.AdcCoefs[0].First, 1.0012);
  EXPECT_EQ(info.AdcCoefs[0].Second, -37.5);

  ASSERT_EQ(Q717_StreamsStop(h), 0);
  ASSERT_EQ(Q717_SetRefFreq(h, 48000000), 0);
  ASSERT_EQ(Q717_SetLChannelCount(h, 2), 0);
  ASSERT_EQ(Q717_SetLChannel(h, 0, 0, 0, 0, 0), 0);
  ASSERT_EQ(Q717_SetLChannel(h, 1, 5, 0, 1, 0), 0);  // loop-back of DAC 0, 2.5 V range
  // Both values go in and come out. Two channels share the 500000 samples a second, which leaves
  // 250000 frames.
  double adc = 500000.0, frame = 0.0;
  ASSERT_EQ(Q717_SetAdcFreq(h, &adc, &frame), 0);
  EXPECT_EQ(adc, 500000.0);
  EXPECT_EQ(frame, 250000.0);
  // The order turns round on the way: Second, the offset, is passed before First, the scale.
  for (uint32_t range = 0; range < 4; ++range)
    ASSERT_EQ(Q717_SetAdcCoef(h, range, info.AdcCoefs[range].Second, info.AdcCoefs[range].First), 0);
  // The output is set to 1.5 before streaming starts, so the looped-back channel reads a steady
  // value.
  ASSERT_EQ(Q717_AsyncOutDac(h, 0, 1.5, 3), 0);
  ASSERT_EQ(Q717_Configure(h, 0), 0);
  ASSERT_EQ(Q717_StreamsEnable(h, Q717_STREAM_ADC), 0);
  ASSERT_EQ(Q717_StreamsStart(h), 0);
  std::vector<uint32_t> raw(2000);
  ASSERT_EQ(Q717_Recv(h, raw.data(), 2000, 500), 2000);
  std::vector<double> volts(2000);
  // Goes in as the number of raw words and comes back as the number of values produced.
  uint32_t n = 2000;
  ASSERT_EQ(Q717_ProcessAdcData(h, raw.data(), volts.data(), &n, 1), 0);
  EXPECT_EQ(n, 2000u);
  // The channels alternate in the data: even places hold channel 0, odd ones channel 1, which
  // reads back the 1.5 sent to the DAC.
  EXPECT_NEAR(volts[0], 1.25, 1e-5);
  EXPECT_NEAR(volts[1], 1.5, 1e-5);
  // Taken down in reverse order: streams first, then the connection, then the descriptor.
  ASSERT_EQ(Q717_StreamsDisable(h, Q717_STREAM_ALL), 0);
  ASSERT_EQ(Q717_StreamsStop(h), 0);
  ASSERT_EQ(Q717_Close(h), 0);
  ASSERT_EQ(Q717_Free(h), 0);

  // A freed descriptor gives a code, not a crash; codes have texts in code page 1251.
  EXPECT_EQ(Q717_Configure(h, 0), -1);
  EXPECT_EQ(Q717_Configure(nullptr, 0), -1);
  EXPECT_STREQ(Q717_GetErrorText(-1), "\xED\xE5\xE2\xE5\xF0\xED\xFB\xE9 \xEE\xEF\xE8\xF1\xE0\xF2\xE5\xEB\xFC "
                                       "\xF3\xF1\xF2\xF0\xEE\xE9\xF1\xF2\xE2\xE0");  // неверный описатель устройства
  EXPECT_NE(Q717_GetErrorText(-4), nullptr);
}

}  // namespace
