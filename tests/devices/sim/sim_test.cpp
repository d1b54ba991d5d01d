// The simulated modules, on the virtual clock: rates, the channel table, streaming and frame
// alignment, receive time-outs, calibration, DAC outputs, faults and the settings file.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "devices/sim/SimLibrary.h"

namespace sim = kestrum::sim;

namespace {

// Drives a simulated measuring library through its calls and checks return codes, written-back
// values and sample words against numbers worked out by hand. The fixture parses a settings text,
// hands the result and a virtual clock to a fresh library, and opens one module; tests then fill
// the channel table, set a rate, configure, enable and start, in that order, before they receive
// words and convert them to volts. Time moves on the virtual clock, so word counts follow exactly
// from rate and elapsed time. The plain tests at the end check the settings parser and the text
// helpers without the fixture.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One module; channel 0: 1.25 V, 1: a 1 kHz sine of 2 V, 2: -3 V, 3: loop-back of DAC 0;
// channel 16 (the other input of channel 0 in differential mode): 0.25 V.
constexpr const char* kSettings = R"(# test module
module Z83 TST-0001
  firmware 2.5.1
  adc_coef 0 1.0012 -37.5
  adc_coef 1 0.9987 21.25
  channel 0 dc 1.25
  channel 1 sine 2 1000 0
  channel 2 dc -3
  channel 3 dac 0
  channel 16 dc 0.25
module R717 TST-0002
  flags 0
)";

// The library owns the clock and the descriptors, while clock_ and h_ are plain pointers into it.
// Both go stale when lib_ is replaced, so make sets all three together.
class SimTest : public ::testing::Test {
 protected:
  void SetUp() override { make(kSettings); }

  // Can be called again inside a test to start over with other settings: the old library goes, and
  // call counts and stream state begin anew. It returns void because ASSERT macros leave only the
  // function they stand in and need a void one.
  void make(const char* text, const char* serial = "TST-0001") {
    auto parsed = sim::parseSettings(text, "test.cfg");
    ASSERT_TRUE(parsed.settings) << parsed.error;
    auto clock = std::make_unique<sim::VirtualClock>();
    // The raw pointer must be taken before the move below, which leaves the local clock empty. It
    // stays valid for as long as lib_ lives.
    clock_ = clock.get();
    lib_ = std::make_unique<sim::Library>(std::move(parsed), std::move(clock));
    h_ = lib_->create();
    ASSERT_NE(h_, nullptr);
    ASSERT_EQ(lib_->open(sim::Call::OpenUsb, h_, serial), sim::kOk);
  }

  // A started stream of `phys` (common ground, given range) at 500 kHz.
  void startStream(std::vector<std::uint32_t> phys, std::uint32_t range = 0) {
    ASSERT_EQ(lib_->setLChannelCount(h_, static_cast<std::uint32_t>(phys.size())), sim::kOk);
    for (std::uint32_t i = 0; i < phys.size(); ++i) ASSERT_EQ(lib_->setLChannel(h_, i, phys[i], 0, range, 0), sim::kOk);
    // The reference of 48 MHz divided by 96 gives 500 kHz, the fastest rate accepted. That is one
    // word every 2 µs, shared among the logical channels.
    ASSERT_EQ(lib_->setAdcFreqDivider(h_, 96), sim::kOk);
    // Configuring comes after the table and the rate and before the start; a start without it is
    // refused with kNotConfigured.
    ASSERT_EQ(lib_->configure(h_, 0), sim::kOk);
    ASSERT_EQ(lib_->streamsEnable(h_, 1), sim::kOk);
    ASSERT_EQ(lib_->streamsStart(h_), sim::kOk);
  }

  // Gives the words that came, possibly fewer than asked for. A negative code counts as a test
  // failure here, so tests that expect an error call recv directly.
  std::vector<std::uint32_t> receive(std::uint32_t count, std::uint32_t timeoutMs = 500) {
    std::vector<std::uint32_t> words(count);
    const std::int32_t n = lib_->recv(h_, words.data(), count, timeoutMs);
    EXPECT_GE(n, 0);
    // The result is cut to the words really delivered. A negative code must not reach the cast,
    // where it would become a huge size.
    words.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return words;
  }

  // Converts a block that starts at logical channel 0. Flag 1 asks for volts, 0 leaves converter
  // codes.
  std::vector<double> convert(const std::vector<std::uint32_t>& words, std::uint32_t flags = 1) {
    std::vector<double> out(words.size());
    // The count goes both ways: words offered on the way in, values converted on the way out.
    // Comparing it with the block's size catches a conversion that stopped early.
    auto count = static_cast<std::uint32_t>(words.size());
    EXPECT_EQ(lib_->processAdcData(h_, words.data(), out.data(), &count, flags), sim::kOk);
    EXPECT_EQ(count, words.size());
    return out;
  }

  // The logical channel number sits in bits 24 to 28 of a sample word, so the mask 31 covers the
  // whole table of 32 entries. A word of 0x02000123 gives 2.
  static std::uint32_t lch(std::uint32_t word) { return (word >> 24) & 31; }

  sim::VirtualClock* clock_ = nullptr;
  std::unique_ptr<sim::Library> lib_;
  void* h_ = nullptr;
};

TEST_F(SimTest, DividerLimitsAndRates) {
  struct Case {
    std::uint32_t divider;
    std::int32_t code;
    double adcHz;
  };
  // Both ends of the range and their neighbours just outside: 96 gives 500 kHz and 95 is refused,
  // 8388608 gives about 5.72 Hz and 8388609 is refused.
  const Case cases[] = {{96, sim::kOk, 500000.0},          {95, sim::kInvalidArgument, 0},
                        {0, sim::kInvalidArgument, 0},     {480, sim::kOk, 100000.0},
                        {8388608, sim::kOk, 48e6 / 8388608}, {8388609, sim::kInvalidArgument, 0}};
  ASSERT_EQ(lib_->setLChannelCount(h_, 4), sim::kOk);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.divider);
    ASSERT_EQ(lib_->setAdcFreqDivider(h_, c.divider), c.code);
    if (c.code != sim::kOk) continue;
    double adc = 0, frame = 0;
    ASSERT_EQ(lib_->getAdcFreq(h_, &adc, &frame), sim::kOk);
    EXPECT_DOUBLE_EQ(adc, c.adcHz);
    // With no delay between frames, a frame takes one conversion for each of the four channels:
    // 500 kHz gives 125 kHz.
    EXPECT_DOUBLE_EQ(frame, c.adcHz / 4);
  }
  double ref = 0;
  EXPECT_EQ(lib_->getRefFreqValue(h_, &ref), sim::kOk);
  EXPECT_EQ(ref, 48e6);
  EXPECT_EQ(lib_->setRefFreq(h_, 48000000), sim::kOk);
  EXPECT_EQ(lib_->setRefFreq(h_, 10000000), sim::kInvalidArgument);
}

TEST_F(SimTest, SetAdcFreqWritesBackTheRatesSet) {
  struct Case {
    std::uint32_t channels;
    double adcIn, frameIn, adcOut, frameOut;
    std::int32_t code;
  };
  // The delay is what remains of a frame after its channels are converted. In the third row 100
  // kHz / 10 kHz is 10 conversion periods per frame, less 3 channels leaves 7. In the first row
  // 500000 / 166666 is barely over 3, so no delay is left and the frame rate written back is
  // 166666.67 Hz.
  const Case cases[] = {
      {3, 500000.0, 166666.0, 500000.0, 500000.0 / 3, sim::kOk},  // the console utility's request
      {3, 2e6, 0.0, 500000.0, 500000.0 / 3, sim::kOk},            // above the limit: the fastest
      {3, 100000.0, 10000.0, 100000.0, 10000.0, sim::kOk},        // a delay of 7 between frames
      {2, 100000.0, kNaN, 100000.0, 50000.0, sim::kOk},           // no valid frame rate: no delay
      {1, 0.001, 0.0, 48e6 / 8388608, 48e6 / 8388608, sim::kOk},  // below the limit: the slowest
      {3, kNaN, 0.0, 0, 0, sim::kInvalidArgument},
      {3, 0.0, 0.0, 0, 0, sim::kInvalidArgument},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.adcIn);
    ASSERT_EQ(lib_->setLChannelCount(h_, c.channels), sim::kOk);
    // The call overwrites its arguments with the rates it set, so each row works on copies.
    double adc = c.adcIn, frame = c.frameIn;
    ASSERT_EQ(lib_->setAdcFreq(h_, &adc, &frame), c.code);
    if (c.code != sim::kOk) continue;
    EXPECT_DOUBLE_EQ(adc, c.adcOut);
    EXPECT_DOUBLE_EQ(frame, c.frameOut);
  }
}

TEST_F(SimTest, ChannelTableValidation) {
  // The table holds 1 to 32 logical channels; these two counts lie just outside.
  EXPECT_EQ(lib_->setLChannelCount(h_, 0), sim::kInvalidArgument);
  EXPECT_EQ(lib_->setLChannelCount(h_, 33), sim::kInvalidArgument);
  ASSERT_EQ(lib_->setLChannelCount(h_, 3), sim::kOk);
  struct Case {
    std::uint32_t lch, phys, mode, range, averaging;
    std::int32_t code;
  };
  // The first row shows that physical channel 31 is valid in mode 0, while the sixth shows that
  // mode 1 stops at 15. The refused rows each break one rule, so a wrong code points to one check.
  const Case cases[] = {
      {0, 31, 0, 0, 0, sim::kOk},   {1, 15, 1, 3, 0, sim::kOk},   {2, 0, 2, 0, 0, sim::kOk},
      {3, 0, 0, 0, 0, sim::kInvalidArgument},   // beyond the count
      {0, 32, 0, 0, 0, sim::kInvalidArgument},  // no such physical channel
      {0, 16, 1, 0, 0, sim::kInvalidArgument},  // differential pairs are 0-15
      {0, 0, 3, 0, 0, sim::kInvalidArgument},   {0, 0, 0, 4, 0, sim::kInvalidArgument},
      {0, 0, 0, 0, 1, sim::kInvalidArgument},
  };
  for (const Case& c : cases)
    EXPECT_EQ(lib_->setLChannel(h_, c.lch, c.phys, c.mode, c.range, c.averaging), c.code) << c.lch << " " << c.phys;
  std::uint32_t count = 0;
  EXPECT_EQ(lib_->getLChannelCount(h_, &count), sim::kOk);
  EXPECT_EQ(count, 3u);

  // Setting the count empties the table. Entry 1 was filled above, yet configuring fails until it
  // is set again, so a caller must set the count first and the entries after it.
  ASSERT_EQ(lib_->setLChannelCount(h_, 2), sim::kOk);
  ASSERT_EQ(lib_->setLChannel(h_, 0, 0, 0, 0, 0), sim::kOk);
  EXPECT_EQ(lib_->configure(h_, 0), sim::kTableIncomplete);
  EXPECT_EQ(lib_->streamsStart(h_), sim::kNotConfigured);
  ASSERT_EQ(lib_->setLChannel(h_, 1, 1, 0, 0, 0), sim::kOk);
  EXPECT_EQ(lib_->configure(h_, 0), sim::kOk);
}

TEST_F(SimTest, DescriptorLifeCycle) {
  int notADescriptor = 0;
  void* freed = lib_->create();
  ASSERT_EQ(lib_->free(freed), sim::kOk);
  // The loop below expects the freed pointer to be invalid while this descriptor is alive, so
  // create must not hand out the same address again here.
  void* unopened = lib_->create();
  double value = 0;
  std::uint32_t buffer[4];
  // A null pointer, a freed descriptor and an address that create never gave must all get the same
  // code. The casts give the list a single element type.
  for (const void* h : {static_cast<const void*>(nullptr), static_cast<const void*>(freed),
                        static_cast<const void*>(&notADescriptor)}) {
    EXPECT_EQ(lib_->getRefFreqValue(h, &value), sim::kInvalidHandle);
    EXPECT_EQ(lib_->recv(h, buffer, 4, 0), sim::kInvalidHandle);
    EXPECT_EQ(lib_->free(h), sim::kInvalidHandle);
  }
  EXPECT_EQ(lib_->getRefFreqValue(unopened, &value), sim::kNotOpen);
  EXPECT_EQ(lib_->streamsStart(unopened), sim::kNotOpen);
  EXPECT_EQ(lib_->close(unopened), sim::kOk);  // closing what is not open is no error
  EXPECT_EQ(lib_->open(sim::Call::OpenUsb, unopened, "NO-SUCH"), sim::kNotFound);
  EXPECT_EQ(lib_->open(sim::Call::OpenUsb, unopened, "TST-0001"), sim::kBusy);  // h_ has it
  // Closing releases the module but keeps the descriptor, which is why the other descriptor can
  // open the same serial two lines on.
  EXPECT_EQ(lib_->close(h_), sim::kOk);
  EXPECT_EQ(lib_->getRefFreqValue(h_, &value), sim::kNotOpen);  // the descriptor stays usable
  EXPECT_EQ(lib_->open(sim::Call::OpenUsb, unopened, "TST-0001"), sim::kOk);
  EXPECT_EQ(lib_->free(unopened), sim::kOk);
}

TEST_F(SimTest, FramesStayAlignedAfterDisableDrainAndEnable) {
  startStream({0, 1, 2});
  // 1000 words are 333 frames and one word, so the next word waiting belongs to logical channel 1.
  auto first = receive(1000);  // not a whole number of frames
  ASSERT_EQ(first.size(), 1000u);
  for (std::size_t k = 0; k < first.size(); ++k) ASSERT_EQ(lch(first[k]), k % 3) << k;

  clock_->advance(0.001);  // the program computes while the module goes on
  // Disabling stops new words but keeps those already waiting. That is what lets the drain loop
  // end: seven blocks of 64, one of 52, then an empty one.
  ASSERT_EQ(lib_->streamsDisable(h_, 1), sim::kOk);
  std::size_t drained = 0;
  for (;;) {
    auto rest = receive(64, 0);
    if (rest.empty()) break;
    drained += rest.size();
  }
  EXPECT_EQ(drained, 500u);  // 1 ms at 500 kHz

  // Enabling again starts a new frame, so the first word after it must be of logical channel 0.
  ASSERT_EQ(lib_->streamsEnable(h_, 1), sim::kOk);
  auto block = receive(300);
  ASSERT_EQ(block.size(), 300u);
  EXPECT_EQ(lch(block[0]), 0u);
  const auto volts = convert(block);
  EXPECT_NEAR(volts[0], 1.25, 1e-5);
  EXPECT_NEAR(volts[2], -3.0, 1e-5);

  // A block that does not start at logical channel 0 is refused, and says how far it got.
  std::vector<double> out(10);
  // The count must be set to the words offered before the call. The block starts at logical
  // channel 1, so nothing is converted and it comes back as 0.
  std::uint32_t count = 10;
  EXPECT_EQ(lib_->processAdcData(h_, block.data() + 1, out.data(), &count, 1), sim::kMisaligned);
  EXPECT_EQ(count, 0u);
}

TEST_F(SimTest, ReceiveWaitsOnTheVirtualClockAndTimesOut) {
  startStream({0, 1});
  const double t0 = clock_->now();
  // Nothing else moves the clock here: the receive itself advances it until the words are due,
  // 50000 / 500000 = 0.1 s.
  EXPECT_EQ(receive(50000).size(), 50000u);  // 0.1 s of data at once
  EXPECT_NEAR(clock_->now() - t0, 0.1, 1e-5);

  ASSERT_EQ(lib_->streamsDisable(h_, 1), sim::kOk);
  const double t1 = clock_->now();
  EXPECT_EQ(receive(1000, 500).size(), 0u);  // nothing comes: the whole time-out passes
  EXPECT_NEAR(clock_->now() - t1, 0.5, 1e-9);

  // Disabled streams give zero words after the time-out, whereas stopped ones give an error at
  // once.
  ASSERT_EQ(lib_->streamsStop(h_), sim::kOk);
  std::uint32_t word = 0;
  EXPECT_EQ(lib_->recv(h_, &word, 1, 0), sim::kNotStarted);
}

TEST_F(SimTest, OverflowLosesDataAndSaysSo) {
  startStream({0});
  clock_->advance(20.0);  // 10 M words waiting, more than the buffer holds
  std::uint32_t word = 0;
  // Called directly because the overflow is reported as a negative code, which the helper would
  // count as a failure. The code comes once; the next receive delivers words again.
  EXPECT_EQ(lib_->recv(h_, &word, 1, 0), sim::kOverflow);
  EXPECT_EQ(receive(10).size(), 10u);  // streaming goes on
}

TEST_F(SimTest, CalibrationPairRestoresTheSignal) {
  // The frame is channel 0, channel 2, channel 0, so index 0 carries 1.25 V and index 1 the
  // clipped -3 V.
  startStream({0, 2, 0}, 1);  // 2.5 V range; -3 V clips
  const auto block = receive(3000);
  const auto volts = convert(block);
  const auto codes = convert(block, 0);
  // The tolerance is one converter step, 2.5 V / 4194176, or about 0.6 µV.
  EXPECT_NEAR(volts[0], 1.25, 2.5 / 4194176);
  // Code 4194176 stands for the full 2.5 V, so 1.25 V is half of it, 2097088.
  EXPECT_NEAR(codes[0], std::round(1.25 / 2.5 * 4194176), 0.5);
  // The largest code lies slightly past the nominal range, so clipping ends near -2.500076 V and
  // not at -2.5 V.
  EXPECT_NEAR(volts[1], -2.5 * 4194303 / 4194176, 1e-6);  // the converter's limit

  // The pair goes in as (range, Second, First); a swapped order shows at once.
  ASSERT_EQ(lib_->setAdcCoef(h_, 1, 21.25, 0.9987), sim::kOk);
  EXPECT_NEAR(convert(block)[0], 1.25, 2.5 / 4194176);
  ASSERT_EQ(lib_->setAdcCoef(h_, 1, 0.9987, 21.25), sim::kOk);
  EXPECT_GT(std::fabs(convert(block)[0] - 1.25), 1.0);
}

TEST_F(SimTest, DifferentialModeAndSineFrequency) {
  ASSERT_EQ(lib_->setLChannelCount(h_, 2), sim::kOk);
  // Mode 1 subtracts the paired input: 1.25 V less 0.25 V gives the 1.0 V expected below.
  ASSERT_EQ(lib_->setLChannel(h_, 0, 0, 1, 0, 0), sim::kOk);  // channel 0 against 16
  ASSERT_EQ(lib_->setLChannel(h_, 1, 1, 0, 0, 0), sim::kOk);
  double adc = 200000, frame = 0;
  ASSERT_EQ(lib_->setAdcFreq(h_, &adc, &frame), sim::kOk);
  ASSERT_EQ(lib_->configure(h_, 0), sim::kOk);
  ASSERT_EQ(lib_->streamsEnable(h_, 1), sim::kOk);
  ASSERT_EQ(lib_->streamsStart(h_), sim::kOk);
  // Two channels at 200 kHz need one second for 200000 words, so the time-out of 2000 ms leaves
  // room.
  const auto volts = convert(receive(200000, 2000));  // one second at the frame rate of 100 kHz
  EXPECT_NEAR(volts[0], 1.0, 1e-5);
  int rising = 0;
  double peak = 0;
  // The sine is logical channel 1, at the odd indices. The loop starts at 3 so that the sample
  // before it, at 1, exists.
  for (std::size_t k = 3; k < volts.size(); k += 2) {
    if (volts[k - 2] < 0 && volts[k] >= 0) ++rising;
    peak = std::max(peak, volts[k]);
  }
  // One upward crossing per period makes 1000 in a second. One at the very start has no earlier
  // sample to compare with, hence the tolerance of 1.
  EXPECT_NEAR(rising, 1000, 1);
  // At 100 samples a period the nearest sample lies at most 1.8 degrees from the crest, where the
  // sine is still 1.999 V.
  EXPECT_NEAR(peak, 2.0, 2e-3);
}

TEST_F(SimTest, ProcessDataContinuesFramesAndSplitsDigitalWords) {
  startStream({0, 2, 3});
  // Seven words run 0 1 2 0 1 2 0. Without the first and with a digital word put in at index 2,
  // the block is 1, 2, digital, 0, 1, 2, 0: six samples and one digital word.
  auto words = receive(7);
  words.erase(words.begin());  // starts at logical channel 1
  words.insert(words.begin() + 2, sim::kWordDin | 0x55u);
  std::vector<double> adc(8);
  std::vector<std::uint32_t> din(8);
  std::uint32_t adcCount = 8, dinCount = 8;
  ASSERT_EQ(lib_->processData(h_, words.data(), static_cast<std::uint32_t>(words.size()), 1, adc.data(), &adcCount,
                              din.data(), &dinCount),
            sim::kOk);
  EXPECT_EQ(adcCount, 6u);
  ASSERT_EQ(dinCount, 1u);
  // The marker bits are stripped and only the payload comes out.
  EXPECT_EQ(din[0], 0x55u);
  EXPECT_NEAR(adc[0], -3.0, 1e-5);
  // The digital word takes no place among the samples, so the third value is logical channel 0,
  // although its word is the fourth. Unlike processAdcData, this call accepts a block that starts
  // in mid-frame.
  EXPECT_NEAR(adc[2], 1.25, 1e-5);

  std::swap(words[0], words[1]);  // out of order
  // Both counts were overwritten by the first call and must give the room in the buffers again.
  adcCount = dinCount = 8;
  EXPECT_EQ(lib_->processData(h_, words.data(), static_cast<std::uint32_t>(words.size()), 1, adc.data(), &adcCount,
                              din.data(), &dinCount),
            sim::kMisaligned);
}

TEST_F(SimTest, DacLimitsAndLoopBack) {
  EXPECT_EQ(lib_->asyncOutDac(h_, 0, 10.0, 3), sim::kOk);
  EXPECT_EQ(lib_->asyncOutDac(h_, 1, -10.0, 3), sim::kOk);
  EXPECT_EQ(lib_->asyncOutDac(h_, 0, 10.001, 3), sim::kInvalidArgument);
  // NaN compares false with both limits, so a check that only looks for values outside them would
  // let it through.
  EXPECT_EQ(lib_->asyncOutDac(h_, 0, kNaN, 3), sim::kInvalidArgument);
  EXPECT_EQ(lib_->asyncOutDac(h_, 2, 1.0, 3), sim::kInvalidArgument);
  EXPECT_EQ(lib_->dacOutput(h_, 0), 10.0);  // refused values leave the output alone
  // Set before the stream starts, so that the first word already carries the looped-back voltage.
  ASSERT_EQ(lib_->asyncOutDac(h_, 0, -4.5, 3), sim::kOk);
  startStream({3});
  EXPECT_NEAR(convert(receive(3))[0], -4.5, 1e-5);

  void* other = lib_->create();
  ASSERT_EQ(lib_->open(sim::Call::OpenUsb, other, "TST-0002"), sim::kOk);  // flags 0: no DAC
  EXPECT_EQ(lib_->asyncOutDac(other, 0, 1.0, 3), sim::kNotSupported);
}

TEST_F(SimTest, NoiseHasItsRmsAndRepeatsWithTheSeed) {
  const char* text = "seed 5\nmodule Z83 N-1\nchannel 0 noise 0.05\n";
  make(text, "N-1");
  startStream({0});
  const auto first = receive(20000);
  // A new library with the same seed, text and calls must give the same raw words, bit for bit.
  make(text, "N-1");
  startStream({0});
  EXPECT_EQ(receive(20000), first);
  double sum = 0, squares = 0;
  for (double v : convert(first)) {
    sum += v;
    squares += v * v;
  }
  const double mean = sum / first.size();
  // For independent samples the mean of 20000 strays by about 0.05 / sqrt(20000) = 0.00035 V, well
  // inside the tolerance.
  EXPECT_NEAR(mean, 0.0, 0.002);
  // The RMS about the mean is the root of the mean square less the squared mean.
  EXPECT_NEAR(std::sqrt(squares / first.size() - mean * mean), 0.05, 0.0015);
}

TEST_F(SimTest, FaultsHitTheNthCall) {
  // Each fault counts the calls of its own name from the library's creation, including those make
  // does. The stream is set up by hand because startStream would meet the planted setLChannel
  // failure.
  make(R"(module Z83 F-1
fail Q717_SetLChannel 2 -107
fail Q717_Create 3 -1
short_recv 2 10
short_convert Q717_ProcessAdcData 1 4
channel_count 1 7
)",
       "F-1");
  EXPECT_NE(lib_->create(), nullptr);  // the fixture's was the first
  EXPECT_EQ(lib_->create(), nullptr);
  ASSERT_EQ(lib_->setLChannelCount(h_, 2), sim::kOk);
  EXPECT_EQ(lib_->setLChannel(h_, 0, 0, 0, 0, 0), sim::kOk);
  EXPECT_EQ(lib_->setLChannel(h_, 0, 0, 0, 0, 0), -107);
  // The failed call leaves entry 0 as the first call set it, so this entry completes the table and
  // configuring succeeds.
  EXPECT_EQ(lib_->setLChannel(h_, 1, 1, 0, 0, 0), sim::kOk);
  std::uint32_t n = 0;
  EXPECT_EQ(lib_->getLChannelCount(h_, &n), sim::kOk);
  // Only the reported number is falsified; the table still has two channels, as the next call
  // shows.
  EXPECT_EQ(n, 7u);
  EXPECT_EQ(lib_->getLChannelCount(h_, &n), sim::kOk);
  EXPECT_EQ(n, 2u);
  ASSERT_EQ(lib_->configure(h_, 0), sim::kOk);
  ASSERT_EQ(lib_->streamsEnable(h_, 1), sim::kOk);
  ASSERT_EQ(lib_->streamsStart(h_), sim::kOk);
  EXPECT_EQ(receive(100).size(), 100u);
  EXPECT_EQ(receive(100).size(), 10u);
  auto block = receive(100);
  std::vector<double> out(100);
  std::uint32_t count = 100;
  // A short conversion still returns kOk, so only the written-back count tells the caller that 96
  // words were left.
  EXPECT_EQ(lib_->processAdcData(h_, block.data(), out.data(), &count, 1), sim::kOk);
  EXPECT_EQ(count, 4u);
}

// From the n-th call of the named call on, the module it is made on is gone: every call on its
// descriptor but close and free gives kNotOpen, it is neither listed nor opened again; the other
// module stays. A call that names no module (a listing) takes every module away.
TEST_F(SimTest, UnplugTakesTheModuleAwayFromTheNthCallOn) {
  make(R"(module Z83 U-1
  channel 0 dc 1
module Z83 U-2
unplug Q717_Recv 2
)",
       "U-1");
  void* other = lib_->create();
  ASSERT_EQ(lib_->open(sim::Call::OpenUsb, other, "U-2"), sim::kOk);
  // Starting a stream makes no receive call, so the next receive is the first one counted.
  startStream({0});
  EXPECT_EQ(receive(10).size(), 10u);
  std::uint32_t words[10];
  EXPECT_EQ(lib_->recv(h_, words, 10, 500), sim::kNotOpen);  // the second receive: gone
  sim::DevInfo info;
  EXPECT_EQ(lib_->getDevInfo(h_, info), sim::kNotOpen);
  EXPECT_EQ(lib_->streamsStop(h_), sim::kNotOpen);
  std::vector<sim::ModuleSummary> modules;
  ASSERT_EQ(lib_->listModules(sim::Call::GetSerialList, modules), sim::kOk);
  ASSERT_EQ(modules.size(), 1u);
  EXPECT_EQ(modules[0].serial, "U-2");
  EXPECT_EQ(lib_->getDevInfo(other, info), sim::kOk);
  EXPECT_EQ(lib_->close(h_), sim::kOk);
  EXPECT_EQ(lib_->open(sim::Call::OpenUsb, h_, "U-1"), sim::kNotFound);
  EXPECT_EQ(lib_->free(h_), sim::kOk);
  // The freed descriptor must not be used again; make below puts a new one here.
  h_ = nullptr;

  make("module Z83 U-1\nmodule Z83 U-2\nunplug Z83_UsbGetSerialList 1\n", "U-1");
  ASSERT_EQ(lib_->listModules(sim::Call::GetSerialList, modules), sim::kOk);
  // The vector still held U-2 from the listing above, so a listing replaces what it is given and
  // does not append.
  EXPECT_TRUE(modules.empty());
  EXPECT_EQ(lib_->getDevInfo(h_, info), sim::kNotOpen);
}

TEST(SimSettings, BadFilesAreRefusedWithFileLineAndExpectation) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"channel 0 dc 1\n", "f.cfg:1: expected a \"module\" line before \"channel\""},
      {"module Z83 A\n\n  channel 32 dc 1\n", "f.cfg:3: expected channel <physical channel 0-31>"},
      {"module Z83 A\nchannel 1 sine 1 1000\n", "f.cfg:2: expected sine <amplitude volts>"},
      {"module Z83 A\nchannel 1 dc 1e400\n", "f.cfg:2: expected dc <volts>"},
      {"module Z83 A\nmodule Z83 A\n", "f.cfg:2: expected a serial not used by another module"},
      {"module Z83 0123456789012345678901234567890123\n", "f.cfg:1: expected module <name> <serial>"},
      {"module Z83 A\nfirmware 1.2\n", "f.cfg:2: expected firmware <a>.<b>.<c>"},
      {"module Z83 A\nadc_coef 4 1 0\n", "f.cfg:2: expected adc_coef <range 0-3>"},
      {"fail Q717_Nothing 1 -5\n", "f.cfg:1: expected fail <call name>"},
      {"fail Q717_Recv 1 -9\n", "f.cfg:1: expected fail <call name>"},
      {"fail Q717_Recv 0 -5\n", "f.cfg:1: expected fail <call name>"},
      {"short_convert Q717_Recv 1 5\n", "f.cfg:1: expected short_convert"},
      {"unplug Q717_Recv\n", "f.cfg:1: expected unplug <call name> <call number from 1>"},
      {"unplug Q717_Recv 0\n", "f.cfg:1: expected unplug"},
      {"modul Z83 A\r\n", "f.cfg:1: expected seed, module"},
  };
  for (const Case& c : cases) {
    const auto result = sim::parseSettings(c.text, "f.cfg");
    EXPECT_FALSE(result.settings) << c.text;
    // Searching backwards from position 0 can match only at the start, so each expected text is a
    // prefix and the message may go on after it.
    EXPECT_EQ(result.error.rfind(c.error, 0), 0u) << c.text << " gave: " << result.error;
  }
}

TEST(SimSettings, FileDescribesModulesSignalsAndFaults) {
  const auto result = sim::parseSettings(
      "seed 7\r\nmodule z83 S-1 # lower case name\r\n firmware 1.2.3\r\n flags 0\r\n dac_coef 1 1.5 -2\r\n"
      " channel 5 dc 0.5 sine 1 50 90 sine 0.5 150 0 noise 0.01 dac 1\r\n"
      "module P717 S-2\r\nshort_recv 3 0\r\n",
      "g.cfg");
  ASSERT_TRUE(result.settings) << result.error;
  const sim::Settings& s = *result.settings;
  EXPECT_EQ(s.seed, 7u);
  ASSERT_EQ(s.modules.size(), 2u);
  const sim::ModuleSpec& m = s.modules[0];
  // The name is accepted in lower case and kept as written.
  EXPECT_EQ(m.name, "z83");
  EXPECT_EQ(m.serial, "S-1");
  // The three firmware parts fill the upper bytes in order and the lowest stays zero: 1.2.3 gives
  // 0x01020300.
  EXPECT_EQ(m.firmware, 0x01020300u);
  EXPECT_EQ(m.flags, 0u);
  EXPECT_EQ(m.dacCoefs[1].first, 1.5);
  EXPECT_EQ(m.dacCoefs[1].second, -2.0);
  const sim::Signal& c5 = m.channels[5];
  EXPECT_EQ(c5.dc, 0.5);
  // One channel line may hold several signal parts, and repeated sines are collected in file
  // order.
  ASSERT_EQ(c5.sines.size(), 2u);
  EXPECT_EQ(c5.sines[0].phaseDeg, 90.0);
  EXPECT_EQ(c5.noiseRms, 0.01);
  EXPECT_EQ(c5.dacLoop, 1);
  ASSERT_EQ(s.faults.size(), 1u);
  EXPECT_EQ(s.faults[0].call, sim::Call::Recv);
  EXPECT_EQ(s.faults[0].nth, 3u);

  // An empty text is valid and gives settings without modules, unlike a refused file, which gives
  // no settings.
  EXPECT_TRUE(sim::parseSettings("", "empty.cfg").settings->modules.empty());  // no module at all
  const sim::Settings d = sim::defaultSettings();
  ASSERT_EQ(d.modules.size(), 1u);
  EXPECT_EQ(d.modules[0].name, "Z83");
}

TEST(SimSettings, RefusedSettingsFailTheListing) {
  sim::SettingsResult refused;
  refused.error = "x.cfg:3: expected dc <volts>";
  // A library can be built from refused settings; the parser's message is kept and the failure
  // appears at the listing.
  sim::Library lib(std::move(refused), std::make_unique<sim::VirtualClock>());
  std::vector<sim::ModuleSummary> modules;
  EXPECT_EQ(lib.listModules(sim::Call::GetDeviceList, modules), sim::kSettingsError);
  EXPECT_EQ(lib.settingsError(), "x.cfg:3: expected dc <volts>");
}

TEST(SimCodes, TextsAvoidTheProgramsOwnCodesAndConvertTo1251) {
  // These codes must get the same text as -12345, which stands here for an unknown code.
  for (std::int32_t code : {-4, -9, -1000}) EXPECT_STREQ(sim::codeText(code), sim::codeText(-12345));
  EXPECT_EQ(sim::toCp1251("Ёж ok"), "\xA8\xE6 ok");
  // The three UTF-8 bytes are one character and become one question mark, not three.
  EXPECT_EQ(sim::toCp1251("\xE2\x82\xAC"), "?");  // no euro sign in this table
}

}  // namespace
