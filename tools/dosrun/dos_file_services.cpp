#include "dosrun/dos_services.h"
#include "dosrun/memory_layout.h"

namespace dosrun {
namespace {

constexpr size_t kMaxPathLength = 256;

}  // namespace

void DosServices::Succeed(InterruptFrame& frame) { frame.SetFlag(kCarryFlag, false); }

void DosServices::Fail(InterruptFrame& frame, DosError error) {
  machine_.Set(Reg::AX, static_cast<uint16_t>(error));
  frame.SetFlag(kCarryFlag, true);
}

// The ASCIIZ path at DS:DX; fails the call when it has no end.
bool DosServices::PathArgument(InterruptFrame& frame, std::string& path) {
  path = machine_.ReadAsciiz(Linear(machine_.Get(Reg::DS), machine_.Get(Reg::DX)), kMaxPathLength);
  if (path.size() < kMaxPathLength) return true;
  Fail(frame, DosError::PathNotFound);
  return false;
}

// 3Ch: create or truncate the file named at DS:DX; the handle in AX. The
// attributes in CX are not kept.
void DosServices::CreateFile(InterruptFrame& frame) {
  std::string path;
  if (!PathArgument(frame, path)) return;
  DosResult<uint16_t> handle = files_.Create(path);
  if (!handle.ok()) return Fail(frame, handle.error);
  machine_.Set(Reg::AX, handle.value);
  Succeed(frame);
}

// 3Dh: open the file named at DS:DX with the access mode in AL.
void DosServices::OpenFile(InterruptFrame& frame) {
  std::string path;
  if (!PathArgument(frame, path)) return;
  DosResult<uint16_t> handle = files_.Open(path, machine_.Low(Reg::AX));
  if (!handle.ok()) return Fail(frame, handle.error);
  machine_.Set(Reg::AX, handle.value);
  Succeed(frame);
}

// 3Eh: close handle BX.
void DosServices::CloseFile(InterruptFrame& frame) {
  DosError error = files_.Close(machine_.Get(Reg::BX));
  if (error != DosError::None) return Fail(frame, error);
  Succeed(frame);
}

// The buffer at DS:DX of CX bytes, when it ends within the 1 MiB; a buffer
// that crosses the top of memory fails the call, nothing moved.
bool DosServices::BufferArgument(InterruptFrame& frame, uint32_t& address) {
  address = Linear(machine_.Get(Reg::DS), machine_.Get(Reg::DX));
  if (address + machine_.Get(Reg::CX) <= kMemorySize) return true;
  Fail(frame, DosError::AccessDenied);
  return false;
}

// 3Fh: read CX bytes from handle BX to DS:DX; the count read in AX.
void DosServices::ReadFile(InterruptFrame& frame) {
  uint32_t buffer = 0;
  if (!BufferArgument(frame, buffer)) return;
  std::vector<uint8_t> bytes(machine_.Get(Reg::CX));
  DosResult<uint16_t> count = files_.Read(machine_.Get(Reg::BX), bytes);
  if (!count.ok()) return Fail(frame, count.error);
  bytes.resize(count.value);
  machine_.Write(buffer, bytes);
  machine_.Set(Reg::AX, count.value);
  Succeed(frame);
}

// 40h: write CX bytes from DS:DX to handle BX; the count written in AX.
void DosServices::WriteFile(InterruptFrame& frame) {
  uint32_t buffer = 0;
  if (!BufferArgument(frame, buffer)) return;
  std::vector<uint8_t> bytes = machine_.Read(buffer, machine_.Get(Reg::CX));
  DosResult<uint16_t> count = files_.Write(machine_.Get(Reg::BX), bytes);
  if (!count.ok()) return Fail(frame, count.error);
  machine_.Set(Reg::AX, count.value);
  Succeed(frame);
}

// 41h: delete the file named at DS:DX.
void DosServices::DeleteFile(InterruptFrame& frame) {
  std::string path;
  if (!PathArgument(frame, path)) return;
  DosError error = files_.Delete(path);
  if (error != DosError::None) return Fail(frame, error);
  Succeed(frame);
}

// 42h: move the position of handle BX by CX:DX from the origin in AL; the
// new position in DX:AX.
void DosServices::SeekFile(InterruptFrame& frame) {
  uint32_t distance = (uint32_t{machine_.Get(Reg::CX)} << 16) | machine_.Get(Reg::DX);
  DosResult<uint32_t> position = files_.Seek(machine_.Get(Reg::BX), machine_.Low(Reg::AX),
                                             static_cast<int32_t>(distance));
  if (!position.ok()) return Fail(frame, position.error);
  machine_.Set(Reg::AX, position.value & 0xFFFF);
  machine_.Set(Reg::DX, position.value >> 16);
  Succeed(frame);
}

// 44h/00h: the device information of handle BX in DX.
void DosServices::DeviceInformation(InterruptFrame& frame) {
  DosResult<uint16_t> info = files_.DeviceInfo(machine_.Get(Reg::BX));
  if (!info.ok()) return Fail(frame, info.error);
  machine_.Set(Reg::DX, info.value);
  Succeed(frame);
}

}  // namespace dosrun
