#include "q7lib/inspector.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "libraries/inspection/code_hazards.h"
#include "libraries/inspection/disassembler.h"
#include "libraries/inspection/library_file.h"
#include "q7lib/report.h"
#include "libraries/inspection/text_format.h"

namespace q7lib {
namespace {

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Names on the command line are matched against the names as listed, so a
// Cyrillic name can be typed as the listing shows it.
bool Selected(const NameRecord& routine, const std::vector<std::string>& names) {
  return names.empty() || std::find(names.begin(), names.end(), DisplayName(routine.name)) != names.end();
}

int Disassemble(const InspectRequest& request, const LibraryFile& file, const std::vector<uint8_t>& bytes,
                std::ostream& out, std::ostream& err) {
  const Disassembler disassembler;
  for (const NameRecord& routine : file.records) {
    if (Selected(routine, request.names)) WriteDisassembly(out, routine, bytes, disassembler, request.linked);
  }
  int status = kStatusOk;
  for (const std::string& name : request.names) {
    bool found = std::any_of(file.records.begin(), file.records.end(),
                             [&](const NameRecord& r) { return DisplayName(r.name) == name; });
    if (!found) {
      err << "q7lib: " << request.file << ": no routine named \"" << name << "\"\n";
      status = kStatusFailed;
    }
  }
  return status;
}

}  // namespace

int Inspect(const InspectRequest& request, std::ostream& out, std::ostream& err) {
  const std::optional<std::vector<uint8_t>> bytes = ReadFileBytes(request.file);
  if (!bytes) {
    err << "q7lib: cannot read " << request.file << '\n';
    return kStatusFailed;
  }
  LibraryFile file = ParseLibrary(*bytes);
  if (request.mode == Mode::Check) {
    // The code is looked at only in a file whose records all hold.
    if (file.Valid()) {
      const std::vector<Problem> hazards = FindCodeHazards(file, *bytes, Disassembler());
      file.problems.insert(file.problems.end(), hazards.begin(), hazards.end());
    }
    WriteProblems(out, request.file, file.problems);
    WriteCheckSummary(out, request.file, file);
    return file.Valid() ? kStatusOk : kStatusFailed;
  }
  WriteListing(out, request.file, file);
  WriteProblems(err, request.file, file.problems);
  int status = file.Valid() ? kStatusOk : kStatusFailed;
  if (request.mode == Mode::Disassemble && Disassemble(request, file, *bytes, out, err) != kStatusOk) {
    status = kStatusFailed;
  }
  return status;
}

}  // namespace q7lib
