/*
 * Turns a .COM image into assembler source that gives the same bytes again. The image is
 * disassembled into a list of instructions, each keeping its original bytes beside its text. The
 * source is then assembled repeatedly, and a line that nasm refuses or encodes differently is
 * replaced by a db line of its original bytes. Once a pass needs no correction, the assembled file
 * is compared with the image as the final verdict. The working files round-trip.bin, .out and .lst
 * stay in the target folder.
 */
#include "nasm_round_trip.h"

#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#include "bench_sources.h"

namespace bench {
namespace {

namespace fs = std::filesystem;

struct Instruction {
  std::string hex;   // as ndisasm shows it, upper case
  std::string text;  // the instruction, or the db line that stands for it
};

// Instruction i stands on source line i + 3, since lines count from 1; a header line added in
// WriteSource must be counted here.
constexpr int kHeaderLines = 2;  // "bits 16" and "org 0x100"

// A command that cannot be started gives an empty string, and the exit status is dropped, so
// callers have only the text to judge by.
std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Takes two digits per byte: B80A00 becomes db 0xB8,0x0A,0x00.
std::string AsBytes(const std::string& hex) {
  std::string line = "db ";
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2) line += (i ? ",0x" : "0x") + hex.substr(i, 2);
  return line;
}

// "00000100  FC                cld" for each instruction.
std::vector<Instruction> Disassemble(const fs::path& image) {
  std::vector<Instruction> program;
  std::istringstream lines(Capture("ndisasm -b 16 -o 0x100 '" + image.string() + "'"));
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string address, hex;
    fields >> address >> hex;
    std::string text;
    std::getline(fields >> std::ws, text);
    // A long instruction goes on in lines of the form "         -6F": bytes only.
    if (!address.empty() && address[0] == '-' && !program.empty()) {
      program.back().hex += Upper(address.substr(1));
      program.back().text = AsBytes(program.back().hex);
      continue;
    }
    if (hex.empty()) continue;
    program.push_back({Upper(hex), text});
  }
  return program;
}

void WriteSource(const fs::path& file, const std::vector<Instruction>& program) {
  std::string text = "bits 16\norg 0x100\n";
  for (const auto& i : program) text += i.text + "\n";
  WriteText(file, text);
}

// The bytes each source line became, from the assembler's listing.
std::map<int, std::string> ListedBytes(const fs::path& listing) {
  std::map<int, std::string> bytes;
  std::ifstream in(listing);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    int number = 0;
    std::string address, hex;
    if (!(fields >> number >> address >> hex)) continue;
    // Lines without code, such as bits 16, can also split into three fields, but their second
    // field is no eight-digit address.
    if (address.size() != 8 || !std::isxdigit(static_cast<unsigned char>(hex[0]))) continue;
    // A trailing dash means the bytes go on in the next listing line under the same source line
    // number, hence the appending below.
    if (hex.back() == '-') hex.pop_back();
    bytes[number] += Upper(hex);
  }
  return bytes;
}

// Lines the assembler refused: "file.asm:12: error: ...".
std::set<int> RefusedLines(const std::string& messages) {
  std::set<int> lines;
  std::istringstream in(messages);
  std::string line;
  while (std::getline(in, line)) {
    auto colon = line.find(".asm:");
    if (colon == std::string::npos || line.find("error") == std::string::npos) continue;
    // The number is read right behind ".asm:", so the source name must have that ending for
    // refusals to be noticed.
    lines.insert(std::atoi(line.c_str() + colon + 5));
  }
  return lines;
}

}  // namespace

bool WriteRoundTrippedSource(const std::vector<uint8_t>& image, const fs::path& dir, const std::string& name,
                             std::string& failure) {
  const fs::path imageFile = dir / "round-trip.bin";
  const fs::path source = dir / name;
  const fs::path output = dir / "round-trip.out";
  const fs::path listing = dir / "round-trip.lst";
  WriteText(imageFile, std::string(image.begin(), image.end()));
  std::vector<Instruction> program = Disassemble(imageFile);
  // Each pass writes the bytes of every line that came out otherwise; lines
  // after one that changed size can differ only in their displacements.
  for (int pass = 0; pass < 8; ++pass) {
    WriteSource(source, program);
    std::string messages = Capture("cd '" + dir.string() + "' && nasm -f bin -o '" + output.string() + "' -l '" +
                                   listing.string() + "' '" + name + "' 2>&1");
    bool changed = false;
    // Refusals are dealt with first, as the listing is worth comparing only once nasm accepts the
    // whole source.
    for (int line : RefusedLines(messages)) {
      std::size_t index = static_cast<std::size_t>(line - kHeaderLines - 1);
      if (index < program.size() && program[index].text != AsBytes(program[index].hex)) {
        program[index].text = AsBytes(program[index].hex);
        changed = true;
      }
    }
    if (changed) continue;
    std::map<int, std::string> listed = ListedBytes(listing);
    for (std::size_t i = 0; i < program.size(); ++i) {
      // For example, 8BC3 disassembles to mov ax,bx, which nasm encodes as 89D8, so the line
      // becomes db 0x8B,0xC3. A line absent from the listing reads as empty and counts as
      // different.
      if (listed[static_cast<int>(i) + kHeaderLines + 1] != program[i].hex) {
        program[i].text = AsBytes(program[i].hex);
        changed = true;
      }
    }
    if (changed) continue;
    std::ifstream in(output, std::ios::binary);
    std::vector<uint8_t> assembled((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (assembled == image) return true;
    failure = "the assembled source differs from the image";
    return false;
  }
  // Reached when even the eighth pass still found something to correct.
  failure = "the round trip did not settle";
  return false;
}

}  // namespace bench
