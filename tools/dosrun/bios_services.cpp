#include "dosrun/bios_services.h"

namespace dosrun {
namespace {

constexpr uint16_t kEndOfInputKey = 0x001A;

}  // namespace

BiosServices::BiosServices(Machine& machine, Console& console, const Clock& clock)
    : machine_(machine), console_(console), clock_(clock) {}

ServiceOutcome BiosServices::Video() {
  switch (machine_.High(Reg::AX)) {
    case 0x00: break;  // set mode: there is no screen to clear
    case 0x0E: console_.WriteByte(Stream::Out, machine_.Low(Reg::AX)); break;
    default: return ServiceOutcome::NotProvided(ServiceName(0x10, machine_.High(Reg::AX)));
  }
  return ServiceOutcome::Resume();
}

// A key is the next input byte as ASCII code in AL, with scan code 0 in AH.
ServiceOutcome BiosServices::Keyboard(InterruptFrame& frame) {
  switch (machine_.High(Reg::AX)) {
    case 0x00: {
      std::optional<uint8_t> key = console_.ReadByte();
      machine_.Set(Reg::AX, key ? *key : kEndOfInputKey);
      break;
    }
    case 0x01: {
      bool ready = console_.InputReady();
      if (ready) machine_.Set(Reg::AX, console_.PeekByte().value_or(0));
      frame.SetFlag(kZeroFlag, !ready);
      break;
    }
    default: return ServiceOutcome::NotProvided(ServiceName(0x16, machine_.High(Reg::AX)));
  }
  return ServiceOutcome::Resume();
}

ServiceOutcome BiosServices::TimeOfDay() {
  if (machine_.High(Reg::AX) != 0x00) {
    return ServiceOutcome::NotProvided(ServiceName(0x1A, machine_.High(Reg::AX)));
  }
  uint32_t ticks = clock_.TicksSinceMidnight();
  machine_.Set(Reg::CX, ticks >> 16);
  machine_.Set(Reg::DX, ticks & 0xFFFF);
  machine_.SetLow(Reg::AX, 0);  // midnight has not passed
  return ServiceOutcome::Resume();
}

}  // namespace dosrun
