/*
 * Loads a gzip-compressed JSON suite file into memory. ReadSuiteFile decompresses and parses it,
 * converts the states of each case, then takes the flags mask from metadata.json in the same
 * folder. JSON errors from either file are rethrown with the suite file's path, while
 * MissingMetadata passes through unchanged, so a caller can tell it apart.
 */
#include "suite_case.h"

#include <zlib.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace cpucheck {
namespace {

using nlohmann::json;

std::string Gunzip(const std::filesystem::path& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (file == nullptr) throw std::runtime_error("cannot open " + path.string());
  std::string text;
  char buffer[1 << 16];
  int n = 0;
  while ((n = gzread(file, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  // gzread returns 0 at the end and a negative number on an error. The result is kept so that the
  // file is closed before the throw.
  bool failed = n < 0;
  gzclose(file);
  if (failed) throw std::runtime_error("cannot decompress " + path.string());
  return text;
}

CaseState ReadState(const json& state) {
  CaseState result;
  for (const auto& [name, value] : state.at("regs").items()) {
    result.regs[name] = value.get<uint16_t>();
  }
  for (const json& pair : state.at("ram")) {
    result.ram.emplace_back(pair.at(0).get<uint32_t>(), pair.at(1).get<uint8_t>());
  }
  return result;
}

std::filesystem::path MetadataBeside(const std::filesystem::path& path) {
  return path.parent_path() / "metadata.json";
}

// "F6.7" -> metadata opcodes["F6"].reg["7"]; "00" -> opcodes["00"].
uint16_t FlagsMask(const std::filesystem::path& path, const std::string& stem) {
  std::ifstream in(MetadataBeside(path));
  if (!in) throw MissingMetadata("cannot read " + MetadataBeside(path).string());
  json metadata = json::parse(in);
  const json& opcodes = metadata.at("opcodes");
  std::string opcode = stem.substr(0, 2);
  // An opcode that the metadata does not list keeps all 16 flag bits.
  if (!opcodes.contains(opcode)) return 0xFFFF;
  json entry = opcodes.at(opcode);
  // The dot is at index 2, so "F6.7" selects member "7" from index 3 on. A member missing under
  // "reg" throws a JSON error.
  if (stem.size() > 3 && entry.contains("reg")) entry = entry.at("reg").at(stem.substr(3));
  return entry.contains("flags-mask") ? entry.at("flags-mask").get<uint16_t>() : 0xFFFF;
}

}  // namespace

void RequireMetadata(const std::filesystem::path& path) {
  std::error_code error;
  // A suite path that does not exist passes without an exception here; opening it in Gunzip is
  // what reports it.
  if (std::filesystem::exists(path, error) && !std::filesystem::exists(MetadataBeside(path), error)) {
    throw MissingMetadata("no metadata.json beside " + path.string() + ": flag masks unknown");
  }
}

std::optional<uint16_t> SuiteCase::InitialWord(uint32_t linear) const {
  std::optional<uint8_t> low, high;
  // The bytes may come in any order, so the whole list is scanned; for a repeated address the last
  // value wins.
  for (const auto& [address, value] : initial.ram) {
    if (address == linear) low = value;
    if (address == linear + 1) high = value;
  }
  if (!low || !high) return std::nullopt;
  // The low byte comes first: 34h then 12h gives 1234h.
  return static_cast<uint16_t>(*low | (*high << 8));
}

uint16_t SuiteCase::FinalRegister(const std::string& reg) const {
  auto changed = final.regs.find(reg);
  // A register that is in neither state throws std::out_of_range.
  return changed != final.regs.end() ? changed->second : initial.regs.at(reg);
}

SuiteFile ReadSuiteFile(const std::filesystem::path& path) {
  SuiteFile file;
  std::string name = path.filename().string();
  // Cutting at ".json" rather than at the first dot keeps the group member: "F6.7.json.gz" gives
  // "F6.7".
  file.stem = name.substr(0, name.find(".json"));
  try {
    json cases = json::parse(Gunzip(path));
    for (const json& c : cases) {
      SuiteCase suiteCase;
      suiteCase.name = c.at("name").get<std::string>();
      suiteCase.bytes = c.at("bytes").get<std::vector<uint8_t>>();
      suiteCase.initial = ReadState(c.at("initial"));
      suiteCase.final = ReadState(c.at("final"));
      file.cases.push_back(std::move(suiteCase));
    }
    file.flagsMask = FlagsMask(path, file.stem);
  } catch (const json::exception& error) {
    throw std::runtime_error(path.string() + ": " + error.what());
  }
  return file;
}

}  // namespace cpucheck
