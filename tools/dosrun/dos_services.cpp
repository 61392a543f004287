/*
 * Dispatches a DOS call by AH and answers the vector, date, time and version calls directly in the
 * machine's registers and memory. Serve hands back an outcome that ends the program with an exit
 * code, resumes it, or names a service that is not provided. Arguments and results travel in
 * registers, so a handler returns nothing to Serve.
 */
#include "dosrun/dos_services.h"

#include "dosrun/memory_layout.h"

namespace dosrun {

DosServices::DosServices(Machine& machine, Console& console, FileTable& files,
                         const Clock& clock)
    : machine_(machine), console_(console), files_(files), clock_(clock) {}

ServiceOutcome DosServices::Serve(InterruptFrame& frame) {
  const uint8_t function = machine_.High(Reg::AX);
  switch (function) {
    case 0x00: return ServiceOutcome::Exit(0);
    case 0x01:  // read with echo: a terminal echoes by itself, redirected input is not echoed
    case 0x07:
    case 0x08: ReadCharacter(); break;
    case 0x02:
      console_.WriteByte(Stream::Out, machine_.Low(Reg::DX));
      // The character written is also left in AL, as DOS does.
      machine_.SetLow(Reg::AX, machine_.Low(Reg::DX));
      break;
    case 0x06: DirectConsole(frame); break;
    case 0x09: WriteDollarString(); break;
    case 0x0A: BufferedInput(); break;
    case 0x0B: InputStatus(); break;
    case 0x19: machine_.SetLow(Reg::AX, 2); break;  // drive C:
    case 0x25: SetVector(); break;
    case 0x2A: GetDate(); break;
    case 0x2C: GetTime(); break;
    case 0x30: GetVersion(); break;
    case 0x35: GetVector(); break;
    case 0x3C: CreateFile(frame); break;
    case 0x3D: OpenFile(frame); break;
    case 0x3E: CloseFile(frame); break;
    case 0x3F: ReadFile(frame); break;
    case 0x40: WriteFile(frame); break;
    case 0x41: DeleteFile(frame); break;
    case 0x42: SeekFile(frame); break;
    case 0x44:
      // Only subfunction 00h is served; for the others the outcome names AL as well as AH.
      if (machine_.Low(Reg::AX) != 0x00) {
        return ServiceOutcome::NotProvided(ServiceName(0x21, function, machine_.Low(Reg::AX)));
      }
      DeviceInformation(frame);
      break;
    case 0x4C: return ServiceOutcome::Exit(machine_.Low(Reg::AX));
    default: return ServiceOutcome::NotProvided(ServiceName(0x21, function));
  }
  return ServiceOutcome::Resume();
}

// A vector takes four bytes, the offset word first and the segment word after it. For AL=21h the
// entry starts at 84h in the table.
void DosServices::SetVector() {
  uint32_t entry = kVectorTable + 4u * machine_.Low(Reg::AX);
  machine_.WriteWord(entry, machine_.Get(Reg::DX));
  machine_.WriteWord(entry + 2, machine_.Get(Reg::DS));
}

void DosServices::GetVector() {
  uint32_t entry = kVectorTable + 4u * machine_.Low(Reg::AX);
  machine_.Set(Reg::BX, machine_.ReadWord(entry));
  machine_.Set(Reg::ES, machine_.ReadWord(entry + 2));
}

// The clock is read once, so that all fields belong to the same moment even when midnight passes
// between two register writes.
void DosServices::GetDate() {
  DateTime now = clock_.Now();
  machine_.Set(Reg::CX, now.year);
  machine_.SetHigh(Reg::DX, now.month);
  machine_.SetLow(Reg::DX, now.day);
  machine_.SetLow(Reg::AX, now.weekday);
}

void DosServices::GetTime() {
  DateTime now = clock_.Now();
  machine_.SetHigh(Reg::CX, now.hour);
  machine_.SetLow(Reg::CX, now.minute);
  machine_.SetHigh(Reg::DX, now.second);
  machine_.SetLow(Reg::DX, now.hundredths);
}

// DOS 5.0, OEM number FFh, no serial number.
void DosServices::GetVersion() {
  // The major version goes in AL and the minor in AH, so 5.0 is 0005h, not 0500h.
  machine_.Set(Reg::AX, 0x0005);
  machine_.Set(Reg::BX, 0xFF00);
  machine_.Set(Reg::CX, 0x0000);
}

}  // namespace dosrun
