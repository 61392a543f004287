#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "dosrun/cpu/instruction.h"
#include "dosrun/cpu/memory.h"

namespace dosrun::cpu {

// Straight-line code decoded once: it ends at the first instruction that
// may jump, or after a bounded number of instructions.
struct Block {
  uint32_t linear = 0;
  uint16_t startIp = 0;
  uint16_t bytes = 0;
  std::vector<Instruction> code;
};

// Decoded blocks by the linear address they start at. Building a block
// marks its bytes in memory as code, so that a store into them reaches
// Drop, which discards every block made from that byte. A block ends
// before it would run into the range [stopFrom, stopFrom + stopSize), so
// that code falling through into it arrives there as a jump does.
class BlockCache {
 public:
  BlockCache(Memory& memory, uint32_t stopFrom, uint32_t stopSize)
      : memory_(memory), stopFrom_(stopFrom), stopSize_(stopSize) {}
  ~BlockCache();
  BlockCache(const BlockCache&) = delete;
  BlockCache& operator=(const BlockCache&) = delete;

  // The block at CS:IP if it is cached or can be; nothing for code so near
  // the end of its segment that its bytes might wrap.
  const Block* At(uint16_t cs, uint16_t ip);
  // The byte at `linear` changed: each cached instruction made from it is
  // decoded again in place. False when that cannot be done (the
  // instruction is `running`, or its length or its way of ending the block
  // changed): the caller must then Drop the byte's blocks once none runs.
  bool Patch(uint32_t linear, const Instruction* running);
  void Drop(uint32_t linear);

 private:
  struct Page {
    std::array<std::unique_ptr<Block>, 256> starts;
    std::vector<Block*> covering;  // blocks with a byte in this page
  };
  static constexpr uint32_t kPageBits = 8;
  static constexpr uint32_t kPageCount = Memory::kSize >> kPageBits;

  const Block* Build(uint16_t cs, uint16_t ip);
  Page& PageOf(uint32_t linear);
  void Remove(Block* block);

  void DropAll();

  Memory& memory_;
  uint32_t stopFrom_;
  uint32_t stopSize_;
  std::array<std::unique_ptr<Page>, kPageCount> pages_;
  size_t cachedInstructions_ = 0;
};

}  // namespace dosrun::cpu
