#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "diagnostics/diagnostic.h"
#include "diagnostics/source_mark.h"
#include "platform/heap_meter.h"
#include "scanner/keyword_list.h"

namespace q7 {

struct Context;

// A pending unconditional jump out of a construct.
struct ExitLink {
  uint16_t Pos;  // patch position from EmitForwardJump
};

// One open control structure.
struct BlockFrame {
  static constexpr std::size_t kMeteredSize = 128;
  BlockFrame(HeapMeter& meter, Keyword kind) : Kind(kind), held(meter, kMeteredSize) {}
  // The outer frames go one at a time: however deep the nest, no recursion.
  ~BlockFrame() {
    while (Outer) Outer = std::move(Outer->Outer);
  }
  BlockFrame(const BlockFrame&) = delete;
  BlockFrame& operator=(const BlockFrame&) = delete;
  Keyword Kind;  // the keyword that opened the construct or last retagged it
  Keyword OpenedBy = kwNone;  // the keyword written where the construct begins
  SourceMark Opened;          // and where it stands, for the notes of a report
  uint16_t StartAddr = 0;
  uint16_t PatchAddr = 0;
  bool OpenedByWhile = false;  // a do frame that a while retagged
  bool BodyOpen = false;       // a cycle or for whose do has been compiled
  uint16_t Counters = 0;       // a for's counters, each saving an SI
  std::vector<ExitLink> Exits;  // oldest first; resolved newest first
  std::vector<ExitLink> Continues;  // a cycle's continue jumps to its LOOP
  std::unique_ptr<BlockFrame> Outer;
  HeldBytes held;

  // A frame as if newly made for the kind; its lists keep their room.
  void Reopen(Keyword kind);
};

void PushBlock(Context& ctx, Keyword kind);
void PopBlock(Context& ctx);
BlockFrame* TopBlock(Context& ctx);
// The innermost frame whose kind is in the set (a bit per kind 0..39).
BlockFrame* FindBlock(Context& ctx, uint64_t kindSet);
void AddExitLink(Context& ctx, BlockFrame& frame);

// A note at the construct that is still open: "IF at 4:3 has no THEN",
// "the WHILE opened at 3:3 is not closed".
DiagnosticNote OpenFrameNote(Context& ctx, const BlockFrame& frame);
// Notes at the open constructs, innermost first, down to the subroutine's
// own frame (included only when asked for).
std::vector<DiagnosticNote> OpenConstructNotes(Context& ctx, bool withSubroutine);

inline constexpr uint64_t KindBit(uint8_t kind) { return uint64_t{1} << kind; }

}  // namespace q7
