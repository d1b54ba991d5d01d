// Wave sounds: the parser, the stored forms, the sound calls, and the wave list.
#include "components/graphics/KWOWave.h"
#include "components/graphics/KWOWaveList.h"

#include "components/graphics/KWOStreamUtils.h"

#include "tests/classlib/core/TempDir.h"
#include "tests/components/graphics/StreamBytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Appends the low bytes of v, lowest first: 44100 is 0xAC44 and becomes 44 AC 00 00 with four
// bytes. More than four would shift a 32-bit value too far.
void putLE(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
}

// A PCM wave: 44-byte header and samples bytes of data.
std::string pcmWave(int channels, std::uint32_t rate, int bits, int samples = 8, std::uint32_t fmtLength = 16) {
  std::string s = "RIFF";
  // The RIFF length leaves out its own eight bytes: a header of 44 less 8 is 36, plus the data.
  putLE(s, 36 + samples, 4);
  s += "WAVEfmt ";
  // Only the declared length follows the argument; the 16 bytes of fields are written regardless,
  // so a test can declare a chunk that is too short.
  putLE(s, fmtLength, 4);
  putLE(s, 1, 2);
  putLE(s, static_cast<std::uint32_t>(channels), 2);
  putLE(s, rate, 4);
  // Bytes per second: 44100 * 2 * 16 / 8 is 176400 for 16-bit stereo. The block alignment after it
  // is 2 * 16 / 8, that is 4.
  putLE(s, rate * channels * bits / 8, 4);
  putLE(s, static_cast<std::uint32_t>(channels * bits / 8), 2);
  putLE(s, static_cast<std::uint32_t>(bits), 2);
  s += "data";
  putLE(s, static_cast<std::uint32_t>(samples), 4);
  s += std::string(static_cast<std::size_t>(samples), '\x11');
  return s;
}

TEST(KWOWaveTest, ParserReadsThe44ByteHeader) {
  TMemoryStream m;
  LoadStream(m, pcmWave(2, 44100, 16, 0));
  ASSERT_EQ(m.Size(), 44);
  m.SetPosition(0);
  TKWOWaveInfo info;
  EXPECT_TRUE(KWOGetWaveStreamInfo(&m, info));
  EXPECT_EQ(info.Format, wfPCM);
  EXPECT_EQ(info.ChannelMode, cmStereo);
  EXPECT_EQ(info.SampleRate, 44100u);
  EXPECT_EQ(info.Bits, 16);  // bits per sample, not the block alignment (4)
  EXPECT_EQ(info.RiffLength, 36u);
  // The parser only looks: it has to put the position back where it found it.
  EXPECT_EQ(m.Position(), 0);
}

TEST(KWOWaveTest, ParserRefusals) {
  std::string list = pcmWave(1, 8000, 8);
  list.replace(12, 4, "LIST");  // the format chunk must come first
  std::string shortFmt = pcmWave(1, 8000, 8, 8, 14);
  // A wrong first chunk, a format length of 14, a cut at 30 bytes inside the format fields, a lone
  // wrong tag, and no bytes at all.
  const std::string cases[] = {list, shortFmt, pcmWave(1, 8000, 8).substr(0, 30), "RIFX", std::string()};
  for (const std::string& c : cases) {
    TMemoryStream m;
    if (!c.empty()) LoadStream(m, c);
    TKWOWaveInfo info;
    EXPECT_FALSE(KWOGetWaveStreamInfo(&m, info));
  }
  TKWOWaveInfo info;
  EXPECT_FALSE(KWOGetWaveStreamInfo(nullptr, info));
}

TEST(KWOWaveTest, LoadingKeepsThePreviousDataOnBadInput) {
  TKWOWave wave;
  TMemoryStream m;
  LoadStream(m, pcmWave(1, 22050, 8));
  wave.LoadFromStream(&m);
  EXPECT_EQ(wave.SampleRate(), 22050u);
  EXPECT_EQ(wave.ChannelMode(), cmMono);

  std::string bad = pcmWave(1, 8000, 8);
  // Offset 8 holds the form type, so the file is still RIFF but no longer a wave.
  bad.replace(8, 4, "AVI ");
  LoadStream(m, bad);
  EXPECT_THROW(wave.LoadFromStream(&m), EKWOInvalidWave);
  // Still the old rate and not the 8000 of the refused data: loading has to check the input before
  // replacing anything.
  EXPECT_EQ(wave.SampleRate(), 22050u);

  // A non-empty stream at its end is no wave; an empty stream empties the wave.
  LoadStream(m, pcmWave(1, 8000, 8));
  m.Seek(0, soEnd);
  EXPECT_THROW(wave.LoadFromStream(&m), EKWOInvalidWave);
  EXPECT_FALSE(wave.Empty());
  TMemoryStream empty;
  // Unlike the stream standing at its end above, one of size 0 is valid input and means no wave.
  wave.LoadFromStream(&empty);
  EXPECT_TRUE(wave.Empty());
  EXPECT_EQ(wave.SampleRate(), 0u);
}

TEST(KWOWaveTest, StoredFormsRoundTrip) {
  TKWOWave wave;
  TMemoryStream m;
  const std::string bytes = pcmWave(2, 11025, 16, 100);
  LoadStream(m, bytes);
  wave.LoadFromStream(&m);
  for (bool compressed : {false, true}) {
    TMemoryStream s;
    stWriteWave(&s, &wave, compressed);
    // A marker behind the wave. Reading it back shows that the reader stops exactly at the end of
    // the stored form, compressed or not.
    stWriteByte(&s, 0x5A);
    if (!compressed) {
      // The plain form is a four-byte length followed by the wave's bytes unchanged.
      EXPECT_EQ(StreamBytes(s).substr(4, bytes.size()), bytes);
    }
    s.SetPosition(0);
    TKWOWave back;
    stReadWave(&s, &back, compressed);
    EXPECT_EQ(StreamBytes(*back.Data()), bytes);
    EXPECT_EQ(stReadByte(&s), 0x5A);
  }
  // A length of 0 empties; one beyond the bytes left raises.
  LoadStream(m, std::string(4, '\0'));
  wave.LoadFromStreamEx(&m);
  EXPECT_TRUE(wave.Empty());
  // Declares 0x40, or 64 bytes, with only four following. The explicit size of 8 is needed because
  // the literal contains zero bytes.
  LoadStream(m, std::string("\x40\x00\x00\x00RIFF", 8));
  EXPECT_THROW(wave.LoadFromStreamEx(&m), EReadError);
}

TEST(KWOWaveTest, FilesAndAssign) {
  TempDir dir;
  TKWOWave wave;
  TMemoryStream m;
  LoadStream(m, pcmWave(1, 8000, 8));
  wave.LoadFromStream(&m);
  wave.SaveToFile(dir.File("a.wav"));
  TKWOWave loaded(dir.File("a.wav"));
  EXPECT_EQ(loaded.Size(), wave.Size());
  TKWOWaveInfo info;
  EXPECT_TRUE(KWOGetWaveFileInfo(dir.File("a.wav"), info));
  EXPECT_FALSE(KWOGetWaveFileInfo(dir.File("missing.wav"), info));

  TKWOWave copy;
  int changes = 0;
  copy.OnChange = TNotifyEvent::FromFunction([&](TObject*) { ++changes; });
  copy.Assign(&wave);
  EXPECT_EQ(StreamBytes(*copy.Data()), StreamBytes(*wave.Data()));
  // One Assign gives one notice, however many steps it takes inside.
  EXPECT_EQ(changes, 1);
  copy.Assign(nullptr);
  EXPECT_TRUE(copy.Empty());
}

// The sound calls, seen through a stand-in device.
struct SoundLog {
  static inline std::vector<std::pair<bool, unsigned>> calls;  // (a sound given, flags)
  static inline unsigned devices = 1;
  static bool play(const void* sound, unsigned flags) {
    // A null sound is how Stop reaches the device, so it is recorded as false.
    calls.emplace_back(sound != nullptr, flags);
    return true;
  }
  static unsigned count() { return devices; }
};

TEST(KWOWaveTest, PlayNeedsDataAndADevice) {
  const TKWOSoundCalls previous = KWOSetSoundCalls({&SoundLog::play, &SoundLog::count});
  SoundLog::calls.clear();
  {
    TKWOWave wave;
    EXPECT_FALSE(wave.Play());  // no data
    TMemoryStream m;
    LoadStream(m, pcmWave(1, 8000, 8));
    wave.LoadFromStream(&m);
    EXPECT_TRUE(wave.Play());
    EXPECT_TRUE(wave.PlaySoundExt(sdSync));
    EXPECT_TRUE(wave.PlaySound(sdLoop));
    // A play mode outside the enumeration still plays and does not fail.
    EXPECT_TRUE(wave.PlaySoundExt(static_cast<TKWOSndPlayMode>(9)));
    wave.Stop();
    // The data is still loaded, so only the missing device can make Play answer false.
    SoundLog::devices = 0;
    EXPECT_FALSE(wave.Play());
    SoundLog::devices = 1;
    // Assigning stops the sound playing from the old data first.
    TKWOWave other;
    // The earlier load moved the position, and loading from the end of a non-empty stream raises.
    m.SetPosition(0);
    other.LoadFromStream(&m);
    SoundLog::calls.clear();
    wave.Assign(&other);
    EXPECT_EQ(SoundLog::calls, (std::vector<std::pair<bool, unsigned>>{{false, 4}}));
  }
  KWOSetSoundCalls(previous);
}

TEST(KWOWaveTest, PlayFlagValues) {
  const TKWOSoundCalls previous = KWOSetSoundCalls({&SoundLog::play, &SoundLog::count});
  SoundLog::calls.clear();
  {
    TKWOWave wave;
    TMemoryStream m;
    LoadStream(m, pcmWave(1, 8000, 8));
    wave.LoadFromStream(&m);
    // Drops whatever loading recorded, so the list below holds the four calls alone.
    SoundLog::calls.clear();
    wave.Play();
    wave.PlaySoundExt(sdSync);
    wave.PlaySoundExt(sdLoop);
    wave.Stop();
    // In order: Play, sync, loop, Stop. Play differs from sync by the lowest bit, 7 against 6, and
    // loop adds 8 to Play's 7.
    EXPECT_EQ(SoundLog::calls, (std::vector<std::pair<bool, unsigned>>{{true, 7}, {true, 6}, {true, 15}, {false, 4}}));
  }
  KWOSetSoundCalls(previous);
}

// The platform's own calls: Wine here has no wave output device, and natively there is none.
TEST(KWOWaveTest, PlayIsFalseWithoutADevice) {
  // Uses the calls installed by default, so it relies on the tests above having restored them.
  EXPECT_FALSE(KWOMMWavePossible());
  TKWOWave wave;
  TMemoryStream m;
  LoadStream(m, pcmWave(1, 8000, 8));
  wave.LoadFromStream(&m);
  EXPECT_FALSE(wave.Play());
}

TEST(KWOWaveListTest, ItemsAndFiles) {
  TempDir dir;
  TKWOWaveList list(nullptr);
  TMemoryStream m;
  LoadStream(m, pcmWave(1, 8000, 8));
  auto* full = list.GetArrayItem(list.Add());
  full->Wave()->LoadFromStream(&m);
  full->SetDescription("beep");
  auto* empty = list.GetArrayItem(list.Add());
  empty->SetCompressed(true);

  // The empty item writes its header alone, without 0x08, and the stream goes on after it.
  TMemoryStream s;
  empty->WriteData(&s);
  EXPECT_EQ(StreamBytes(s), std::string("\x01", 1));

  list.SaveToFile(dir.File("w.wvl"));
  TKWOWave wave;
  // Reads a single item straight from the file by its index, without building a list.
  EXPECT_TRUE(KWOWVLGetItem(dir.File("w.wvl"), 0, &wave));
  EXPECT_EQ(wave.SampleRate(), 8000u);
  TKWOWaveList back(nullptr);
  back.LoadFromFile(dir.File("w.wvl"));
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_EQ(back.GetArrayNameItem("beep")->Wave()->Size(), full->Wave()->Size());
  EXPECT_TRUE(back.GetArrayItem(1)->GetEmpty());
  // The flag is stored even for an item without data.
  EXPECT_TRUE(back.GetArrayItem(1)->Compressed());
}

// A compressed wave in a list file reads back as it was, and so does the item after it.
TEST(KWOWaveListTest, AnItemAfterACompressedWaveReadsBackIntact) {
  TempDir dir;
  TKWOWaveList list(nullptr);
  // The two differ in channels, rate and length, so swapped or shifted data cannot pass for the
  // right one.
  const std::string first = pcmWave(2, 11025, 16, 300), second = pcmWave(1, 8000, 8, 20);
  TMemoryStream m;
  LoadStream(m, first);
  auto* packed = list.GetArrayItem(list.Add());
  packed->Wave()->LoadFromStream(&m);
  packed->SetCompressed(true);
  LoadStream(m, second);
  auto* plain = list.GetArrayItem(list.Add());
  plain->Wave()->LoadFromStream(&m);
  plain->SetDescription("after");
  list.SaveToFile(dir.File("c.wvl"));
  TKWOWaveList back(nullptr);
  back.LoadFromFile(dir.File("c.wvl"));
  ASSERT_EQ(back.GetCount(), 2);
  EXPECT_TRUE(back.GetArrayItem(0)->Compressed());
  EXPECT_EQ(StreamBytes(*back.GetArrayItem(0)->Wave()->Data()), first);
  // Right only if reading the compressed item consumed its own bytes and no more.
  EXPECT_EQ(back.GetArrayItem(1)->Description(), "after");
  EXPECT_EQ(StreamBytes(*back.GetArrayItem(1)->Wave()->Data()), second);
}

}  // namespace
