#include "platform/file_provider.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/host_files.h"
#include "platform/memory_files.h"
#include "platform/overlay_files.h"
#include "support/test_support.h"

namespace q7::platform {
namespace {

std::string TextOf(FileProvider& files, const std::string& name) {
  auto bytes = ReadWholeFile(files, name);
  return bytes ? std::string(bytes->begin(), bytes->end()) : "(none)";
}

// A name reaches a file as DOS would: both separators, "." folders, and a
// name of another case, the smallest of several spellings.
TEST(MemoryFiles, LooksNamesUpAsDosDoes) {
  MemoryFiles files;
  files.Set("mods/Greet.Q7", "greet");
  files.Set("A.TXT", "upper");
  files.Set("a.TXT", "lower");
  struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"mods\\Greet.Q7", "greet"}, {"./MODS/greet.q7", "greet"}, {"mods\\.\\GREET.q7", "greet"},
      {"a.TXT", "lower"},          {"A.TXT", "upper"},           {"a.txt", "upper"},
      {"mods", "(none)"},          {"greet.q7", "(none)"},       {"", "(none)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextOf(files, c.name), c.text) << c.name;
    EXPECT_EQ(files.IsRegularFile(c.name), std::string(c.text) != "(none)") << c.name;
  }
  EXPECT_EQ(files.Resolve("MODS\\GREET.Q7"), "mods/Greet.Q7");
  EXPECT_EQ(files.ListFolder(""), (std::vector<std::string>{"A.TXT", "a.TXT", "mods"}));
  EXPECT_EQ(files.ListFolder("mods"), (std::vector<std::string>{"Greet.Q7"}));
  EXPECT_TRUE(files.Remove("MODS\\greet.q7"));
  EXPECT_FALSE(files.Remove("mods/Greet.Q7"));
  EXPECT_EQ(files.ListFolder(""), (std::vector<std::string>{"A.TXT", "a.TXT"}));
}

// An open file reads in pieces and at any offset, past its end nothing.
TEST(MemoryFiles, OpenFilesReadInPiecesAndAtOffsets) {
  MemoryFiles files;
  files.Set("f", "abcdef");
  auto file = files.Open("f");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->SizeAtOpen(), 6u);
  uint8_t piece[4];
  EXPECT_EQ(file->Read(piece, 4), 4u);
  EXPECT_EQ(std::string(piece, piece + 4), "abcd");
  EXPECT_EQ(file->Read(piece, 4), 2u);
  EXPECT_EQ(file->Read(piece, 4), 0u);
  EXPECT_EQ(file->ReadAt(1, piece, 2), 2u);
  EXPECT_EQ(std::string(piece, piece + 2), "bc");
  EXPECT_EQ(file->ReadAt(9, piece, 2), 0u);
  // The content read is the one at the open, whatever is set later.
  files.Set("f", "xy");
  EXPECT_EQ(file->ReadAt(4, piece, 2), 2u);
  EXPECT_EQ(std::string(piece, piece + 2), "ef");
}

// A buffer stands in for the file of its name below, found by any name that
// reaches that file; a buffer of a new name is a file of its own; other files
// come from below; the folder lists both.
TEST(OverlayFiles, BuffersStandInForTheFilesBelow) {
  test::ScratchDir dir;
  dir.Write("Main.q7", "on disk");
  dir.Write("other.q7", "other on disk");
  HostFiles host;
  OverlayFiles overlay(host);
  const std::string folder = dir.path().string();
  const std::string main = *host.Resolve(folder + "\\main.q7");
  overlay.SetBuffer(main, "unsaved");
  overlay.SetBuffer(folder + "/new.q7", "new");
  EXPECT_EQ(TextOf(overlay, folder + "\\MAIN.Q7"), "unsaved");
  EXPECT_EQ(TextOf(overlay, folder + "/new.q7"), "new");
  EXPECT_TRUE(overlay.IsRegularFile(folder + "\\NEW.q7"));
  EXPECT_EQ(TextOf(overlay, folder + "/other.q7"), "other on disk");
  EXPECT_EQ(TextOf(overlay, folder + "/gone.q7"), "(none)");
  EXPECT_EQ(overlay.Resolve(folder + "\\main.q7"), main);
  auto names = overlay.ListFolder(folder);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Main.q7", "new.q7", "other.q7"}));
  // The file below shows again once its buffer is dropped.
  EXPECT_TRUE(overlay.RemoveBuffer(main));
  EXPECT_EQ(TextOf(overlay, folder + "\\main.q7"), "on disk");
}

// The host's files through the provider: whole reads, regular files only.
TEST(HostFiles, ReadsRegularFilesOnly) {
  test::ScratchDir dir;
  dir.Write("sub/F.TXT", "text");
  HostFiles host;
  const std::string folder = dir.path().string();
  EXPECT_EQ(TextOf(host, folder + "\\SUB\\f.txt"), "text");
  EXPECT_TRUE(host.IsRegularFile(folder + "/sub/f.txt"));
  EXPECT_FALSE(host.IsRegularFile(folder + "/sub"));
  EXPECT_FALSE(host.Open(folder + "/sub"));
  EXPECT_EQ(host.ListFolder(folder + "/SUB"), (std::vector<std::string>{"F.TXT"}));
}

}  // namespace
}  // namespace q7::platform
