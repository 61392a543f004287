#include "dosrun/cpu/block_cache.h"

#include <algorithm>

#include "dosrun/cpu/cpu_state.h"
#include "dosrun/cpu/decoder.h"

namespace dosrun::cpu {
namespace {

// Long enough to amortise the per-block checks, short enough that the
// instruction budget can be met by stepping the rest.
constexpr size_t kMostInstructions = 64;
// Code whose bytes could reach this close to the segment's end is stepped.
constexpr uint32_t kSegmentEndMargin = 0x10000 - 2 * kLongestInstruction;
// About 16 MiB of decoded code: a program that runs code at ever new
// addresses starts the cache afresh instead of growing without bound.
constexpr size_t kMostCachedInstructions = 1 << 19;

}  // namespace

BlockCache::~BlockCache() = default;

BlockCache::Page& BlockCache::PageOf(uint32_t linear) {
  std::unique_ptr<Page>& page = pages_[(linear & Memory::kMask) >> kPageBits];
  if (!page) page = std::make_unique<Page>();
  return *page;
}

const Block* BlockCache::At(uint16_t cs, uint16_t ip) {
  const uint32_t linear = LinearAddress(cs, ip);
  const std::unique_ptr<Page>& page = pages_[linear >> kPageBits];
  if (page) {
    const Block* block = page->starts[linear & 0xFF].get();
    if (block != nullptr) {
      // The same bytes reached at a higher offset could wrap in the segment.
      if (uint32_t{ip} + block->bytes <= kSegmentEndMargin) return block;
      return nullptr;
    }
  }
  return Build(cs, ip);
}

const Block* BlockCache::Build(uint16_t cs, uint16_t ip) {
  if (cachedInstructions_ >= kMostCachedInstructions) DropAll();
  const uint32_t linear = LinearAddress(cs, ip);
  // Blocks never wrap at 1 MiB either, so that their bytes are one range.
  const uint32_t memoryEnd = Memory::kSize - 2 * kLongestInstruction;
  auto block = std::make_unique<Block>();
  block->linear = linear;
  block->startIp = ip;
  uint32_t offset = ip;
  auto stopsHere = [&](uint32_t at) { return at - stopFrom_ < stopSize_; };
  while (block->code.size() < kMostInstructions && offset < kSegmentEndMargin &&
         linear + (offset - ip) < memoryEnd &&
         (block->code.empty() || !stopsHere(linear + (offset - ip)))) {
    Instruction insn = Decode(memory_, cs, static_cast<uint16_t>(offset));
    offset += insn.length;
    block->code.push_back(insn);
    if (insn.endsBlock) break;
  }
  if (block->code.empty()) return nullptr;
  block->bytes = static_cast<uint16_t>(offset - ip);
  for (uint32_t a = linear; a < linear + block->bytes; ++a) memory_.AddCodeUse(a);
  for (uint32_t p = linear >> kPageBits; p <= (linear + block->bytes - 1) >> kPageBits; ++p) {
    PageOf(p << kPageBits).covering.push_back(block.get());
  }
  cachedInstructions_ += block->code.size();
  Block* result = block.get();
  PageOf(linear).starts[linear & 0xFF] = std::move(block);
  return result;
}

bool BlockCache::Patch(uint32_t linear, const Instruction* running) {
  const std::unique_ptr<Page>& page = pages_[(linear & Memory::kMask) >> kPageBits];
  if (!page) return true;
  bool patched = true;
  // Overlapping blocks often hold the same instruction: decoded once.
  uint32_t freshStart = UINT32_MAX;
  Instruction fresh;
  for (Block* block : page->covering) {
    if (linear - block->linear >= block->bytes) continue;
    uint32_t start = block->linear;
    for (Instruction& insn : block->code) {
      if (linear - start < insn.length) {
        if (start != freshStart) {
          // The segment the block was decoded in, as far as its bytes care.
          const auto cs = static_cast<uint16_t>(((block->linear - block->startIp) & Memory::kMask) >> 4);
          const auto ip = static_cast<uint16_t>(block->startIp + (start - block->linear));
          if (linear - start >= insn.operandStart) {
            // Only a displacement or an immediate changed.
            fresh = insn;
            DecodeOperandFields(memory_, cs, ip, fresh);
          } else {
            fresh = Decode(memory_, cs, ip);
          }
          freshStart = start;
        }
        if (&insn == running || fresh.length != insn.length || fresh.endsBlock != insn.endsBlock) {
          patched = false;
        } else {
          insn = fresh;
        }
        break;
      }
      start += insn.length;
    }
  }
  return patched;
}

void BlockCache::Drop(uint32_t linear) {
  const std::unique_ptr<Page>& page = pages_[(linear & Memory::kMask) >> kPageBits];
  if (!page) return;
  std::vector<Block*> hit;
  for (Block* block : page->covering) {
    if (linear - block->linear < block->bytes) hit.push_back(block);
  }
  for (Block* block : hit) Remove(block);
}

void BlockCache::Remove(Block* block) {
  const uint32_t start = block->linear;
  const uint32_t end = start + block->bytes;
  for (uint32_t a = start; a < end; ++a) memory_.DropCodeUse(a);
  for (uint32_t p = start >> kPageBits; p <= (end - 1) >> kPageBits; ++p) {
    std::vector<Block*>& covering = pages_[p]->covering;
    covering.erase(std::remove(covering.begin(), covering.end(), block), covering.end());
  }
  cachedInstructions_ -= block->code.size();
  pages_[start >> kPageBits]->starts[start & 0xFF].reset();
}

void BlockCache::DropAll() {
  for (std::unique_ptr<Page>& page : pages_) page.reset();
  memory_.ClearCodeUse();
  cachedInstructions_ = 0;
}

}  // namespace dosrun::cpu
