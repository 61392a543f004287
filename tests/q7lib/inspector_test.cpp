/*
 * Runs Inspect on images written to a scratch folder and checks the returned status together with
 * what lands on each stream. Listings and disassembly go to the output stream and their problems
 * to the error stream, while a check reports its problems on the output stream. Errors, a missing
 * name and an unreadable path fail the run; warnings alone leave a listing successful.
 */
#include "q7lib/inspector.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <sstream>

#include "q7lib/library_image.h"
#include "q7lib/scratch_folder.h"

namespace q7lib {
namespace {

using test::LibraryImage;

// One run of the inspector on an image written to a scratch file.
class InspectFile : public testing::Test {
 protected:
  // Both streams keep their text from one call to the next, so a test that runs twice has to clear
  // them in between.
  int Run(const std::vector<uint8_t>& image, Mode mode, std::vector<std::string> names = {}) {
    InspectRequest request;
    request.file = folder_.Write("t.LIB", image).string();
    request.mode = mode;
    request.names = std::move(names);
    return Inspect(request, out_, err_);
  }

  // The record of add starts at 0007h; 5 header bytes and 4 of name put its code at 0010h, and the
  // second record follows at 0012h.
  static std::vector<uint8_t> TwoRoutines() {
    LibraryImage image;
    image.Routine("add", 5, 4, {0x03, 0xC3});
    image.Routine("\x81\xA0", 1, 0, {0x90});  // Ба, in code page 866
    return image.Bytes();
  }

  test::ScratchFolder folder_;
  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(InspectFile, ListsAValidFileAndSucceeds) {
  EXPECT_EQ(Run(TwoRoutines(), Mode::List), kStatusOk);
  EXPECT_NE(out_.str().find("add\n"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("Ба\n"), std::string::npos) << out_.str();
  EXPECT_EQ(err_.str(), "");
}

TEST_F(InspectFile, ListsWhatItCouldReadOfABrokenChainAndFails) {
  LibraryImage image;
  image.Routine("a", 1, 0, {});
  image.Routine("b", 1, 0, {});
  // The record of a takes 5 header bytes and 2 of name from 7 on, so b starts at 14 with its link
  // word. The walk enters at b, the last record, so b is read before its link breaks the chain and
  // a is never reached.
  image.PokeWord(14, 0x0200);  // b's link
  EXPECT_EQ(Run(image.Bytes(), Mode::List), kStatusFailed);
  EXPECT_NE(out_.str().find("  b\n"), std::string::npos) << out_.str();
  EXPECT_EQ(out_.str().find("  a\n"), std::string::npos) << out_.str();
  EXPECT_NE(err_.str().find(": 000Eh: error: link points at 0200h, outside the file of 21 bytes\n"), std::string::npos)
      << err_.str();
}

// Only the first bytes of a file too long for a library are read; the
// report gives its whole size.
TEST_F(InspectFile, ATooLongFileIsRefusedWithItsSize) {
  LibraryImage image;
  // The 7 header bytes come on top, which makes the 1000007 in the message.
  image.Data(std::vector<uint8_t>(1'000'000));
  EXPECT_EQ(Run(image.Bytes(), Mode::Check), kStatusFailed);
  EXPECT_NE(out_.str().find("file of 1000007 bytes is longer than the 65279 bytes"), std::string::npos) << out_.str();
}

TEST_F(InspectFile, WarningsAloneDoNotFailAListing) {
  LibraryImage image;
  image.Routine("a", 1, 0, {});
  // Offset 9 is the marker, 2 bytes into the record at 7.
  image.PokeByte(9, 0x00);
  EXPECT_EQ(Run(image.Bytes(), Mode::List), kStatusOk);
  EXPECT_NE(err_.str().find("0009h: warning: record marker is 00h, not 1Bh"), std::string::npos) << err_.str();
}

TEST_F(InspectFile, CheckReportsOnStandardOutputWithItsStatus) {
  EXPECT_EQ(Run(TwoRoutines(), Mode::Check), kStatusOk);
  EXPECT_NE(out_.str().find(": valid, 2 routines\n"), std::string::npos) << out_.str();

  // Without this the second report would be searched together with the first.
  out_.str("");
  EXPECT_EQ(Run({'l', 'i', 'b', '7', 'q', 0x30, 0x00}, Mode::Check), kStatusFailed);
  EXPECT_NE(out_.str().find(": 0005h: error: chain head points at 0030h, outside the file of 7 bytes\n"),
            std::string::npos)
      << out_.str();
  EXPECT_NE(out_.str().find(": 1 error\n"), std::string::npos) << out_.str();
  EXPECT_EQ(err_.str(), "");
}

TEST_F(InspectFile, DisassemblesOnlyTheRoutinesNamed) {
  // The name is asked for in the letters a listing shows, not as the stored bytes 81h A0h.
  EXPECT_EQ(Run(TwoRoutines(), Mode::Disassemble, {"Ба"}), kStatusOk);
  // The leading newline ties the match to the start of a routine's heading.
  EXPECT_EQ(out_.str().find("\nadd: record"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("\nБа: record"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("nop\n"), std::string::npos) << out_.str();
}

TEST_F(InspectFile, DisassemblesEveryRoutineWhenNoneIsNamed) {
  EXPECT_EQ(Run(TwoRoutines(), Mode::Disassemble), kStatusOk);
  // Addresses are file offsets plus 100h, so the code at 0010h shows as 0110h.
  EXPECT_NE(out_.str().find("  0110  03 C3 "), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("nop\n"), std::string::npos) << out_.str();
}

// The names that do exist are still disassembled; the missing one only adds its message and the
// failing status.
TEST_F(InspectFile, ANameThatIsNotThereFailsTheRun) {
  EXPECT_EQ(Run(TwoRoutines(), Mode::Disassemble, {"add", "sub"}), kStatusFailed);
  EXPECT_NE(out_.str().find("\nadd: record"), std::string::npos) << out_.str();
  EXPECT_NE(err_.str().find(": no routine named \"sub\"\n"), std::string::npos) << err_.str();
}

// Neither a FIFO, which would wait for a writer, nor a device without end
// is read.
TEST(Inspect, AFileThatCannotBeReadFails) {
  test::ScratchFolder folder;
  const std::string fifo = (folder.path() / "fifo.LIB").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // A missing path, a folder, a FIFO and an endless device must all end in the same message. If
  // the FIFO or the device were read, this test would hang rather than fail.
  for (const std::string& path : {(folder.path() / "none.LIB").string(), folder.path().string(), fifo,
                                  std::string("/dev/zero")}) {
    std::ostringstream out, err;
    InspectRequest request;
    request.file = path;
    EXPECT_EQ(Inspect(request, out, err), kStatusFailed) << path;
    EXPECT_EQ(err.str(), "q7lib: cannot read " + path + "\n");
    EXPECT_EQ(out.str(), "");
  }
}

}  // namespace
}  // namespace q7lib
