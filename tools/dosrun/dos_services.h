#pragma once
#include <cstdint>
#include <string>

#include "dosrun/clock.h"
#include "dosrun/console.h"
#include "dosrun/file_table.h"
#include "dosrun/interrupt_frame.h"
#include "dosrun/machine.h"
#include "dosrun/service_outcome.h"

namespace dosrun {

// INT 21h: the DOS functions a console program needs, chosen by AH.
// Console functions are in dos_console_services.cpp, file functions in
// dos_file_services.cpp.
class DosServices {
 public:
  DosServices(Machine& machine, Console& console, FileTable& files, const Clock& clock);

  ServiceOutcome Serve(InterruptFrame& frame);

 private:
  // Console
  std::optional<uint8_t> TakeInputByte();
  void ReadCharacter();
  void DirectConsole(InterruptFrame& frame);
  void WriteDollarString();
  void BufferedInput();
  void InputStatus();
  // Files
  void CreateFile(InterruptFrame& frame);
  void OpenFile(InterruptFrame& frame);
  void CloseFile(InterruptFrame& frame);
  void ReadFile(InterruptFrame& frame);
  void WriteFile(InterruptFrame& frame);
  void DeleteFile(InterruptFrame& frame);
  void SeekFile(InterruptFrame& frame);
  void DeviceInformation(InterruptFrame& frame);
  bool PathArgument(InterruptFrame& frame, std::string& path);
  bool BufferArgument(InterruptFrame& frame, uint32_t& address);
  void Succeed(InterruptFrame& frame);
  void Fail(InterruptFrame& frame, DosError error);
  // System
  void SetVector();
  void GetVector();
  void GetDate();
  void GetTime();
  void GetVersion();

  Machine& machine_;
  Console& console_;
  FileTable& files_;
  const Clock& clock_;
  // A CR ended the last buffered input; an LF right after it is the second
  // half of a CR LF line end, not an empty line.
  bool lineEndedWithCr_ = false;
};

}  // namespace dosrun
