#include "table_move.h"

#include <kvdbw.h>
#include <w16/byte_io.h>
#include <w16/kernel_file.h>

#include "dbf_header.h"
#include "dos_file.h"
#include "global_buffer.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace kvdbw {

namespace {

constexpr uint8_t kMagic[8] = {'K', 'V', 'D', 'B', 'M', 'O', 'V', 'E'};
constexpr uint32_t kInsert = 1;
constexpr uint32_t kRemove = 2;
constexpr size_t kJournalHead = 40;
constexpr size_t kStepHead = 16;
// Steps move between these many bytes: large enough that the calls cost little, small
// enough that the bytes a step saves in the journal stay few.
constexpr uint64_t kLeastStep = 64 * 1024;
constexpr uint64_t kMostStep = 1024 * 1024;
// Records bytes the table's header carries at offset 4.
constexpr uint64_t kCountAt = 4;
// No move needs a larger journal; a larger file is not read.
constexpr int64_t kMostJournal = int64_t(1) << 30;

uint32_t checksum(std::span<const uint8_t> bytes, uint32_t h = 2166136261u) {
  for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
  return h;
}

// What a move does, as its journal holds it.
struct Plan {
  uint32_t kind = 0;
  uint32_t record_length = 0, header_length = 0;
  uint32_t old_count = 0, new_count = 0;
  uint32_t first = 0;              // insert: the file record the new ones go before
  std::vector<DWORD> removed;      // remove: file record numbers, ascending
  std::vector<uint8_t> inserted;   // insert: the new records
};

// One step: a block of the source read whole, its kept bytes written at dst. risk is
// the part of the block that the step's own write covers.
struct Step {
  uint64_t src;
  uint32_t length;
  uint64_t dst;
  uint32_t first_record;  // remove: the block's first file record
  uint32_t risk_at, risk;
};

uint64_t record_offset(const Plan& p, uint64_t record) { return p.header_length + (record - 1) * p.record_length; }

std::vector<Step> plan_steps(const Plan& p) {
  std::vector<Step> steps;
  const uint64_t L = p.record_length;
  if (p.kind == kInsert) {
    const uint64_t by = uint64_t(p.new_count - p.old_count) * L;
    const uint64_t low = record_offset(p, p.first), end = record_offset(p, p.old_count + 1ull);
    const uint64_t block = std::clamp(by, kLeastStep, kMostStep);
    for (uint64_t hi = end; hi > low;) {
      uint64_t length = std::min(block, hi - low);
      uint64_t lo = hi - length;
      Step s{lo, uint32_t(length), lo + by, 0, 0, 0};
      if (by < length) {
        s.risk_at = uint32_t(by);
        s.risk = uint32_t(length - by);
      }
      steps.push_back(s);
      hi = lo;
    }
    return steps;
  }
  // Removal: the records after the first removed one move down over the gaps, a block at
  // a time; a block is at least as long as the gap before it where it can be, so that
  // its writing covers little or nothing of itself.
  const uint64_t least = std::max<uint64_t>(1, kLeastStep / L), most = std::max<uint64_t>(1, kMostStep / L);
  uint64_t s = uint64_t(p.removed[0]) + 1, d = p.removed[0];
  size_t next = 1;
  while (s <= p.old_count) {
    uint64_t gap = s - d;
    uint64_t count = std::min(std::clamp(gap, least, most), uint64_t(p.old_count) - s + 1);
    size_t end = next;
    while (end < p.removed.size() && p.removed[end] < s + count) ++end;
    uint64_t kept = count - (end - next);
    Step step{record_offset(p, s), uint32_t(count * L), record_offset(p, d), uint32_t(s), 0, 0};
    if (d + kept > s) step.risk = uint32_t((d + kept - s) * L);
    steps.push_back(step);
    next = end;
    d += kept;
    s += count;
  }
  return steps;
}

std::string journal_path(LPCSTR table) {
  std::string path = table;
  size_t name = path.find_last_of("\\/:");
  size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && (name == std::string::npos || dot > name)) path.resize(dot);
  return path + ".jnl";
}

void delete_journal(const std::string& path) {
  OFSTRUCT of;
  OpenFile(path.c_str(), &of, OF_DELETE);
}

std::vector<uint8_t> plan_bytes(const Plan& p) {
  w16::ByteWriter w;
  if (p.kind == kRemove)
    for (DWORD r : p.removed) w.u32(r);
  else
    w.raw(p.inserted.data(), p.inserted.size());
  return std::move(w.bytes);
}

// The journal as it is written before the move: head, plan and two empty step records.
std::vector<uint8_t> journal_bytes(const Plan& p, uint32_t slot_bytes) {
  std::vector<uint8_t> plan = plan_bytes(p);
  w16::ByteWriter w;
  w.raw(kMagic, sizeof kMagic);
  w.u32(p.kind);
  w.u32(p.record_length);
  w.u32(p.header_length);
  w.u32(p.old_count);
  w.u32(p.new_count);
  w.u32(p.kind == kInsert ? p.first : uint32_t(p.removed.size()));
  w.u32(uint32_t(plan.size()));
  w.u32(checksum(plan, checksum({w.bytes.data(), w.bytes.size()})));
  w.raw(plan.data(), plan.size());
  w.zeros(2 * size_t(slot_bytes));
  return std::move(w.bytes);
}

uint32_t slot_bytes_for(const std::vector<Step>& steps) {
  uint32_t most = 0;
  for (const Step& s : steps) most = std::max(most, s.risk);
  return uint32_t(kStepHead) + most;
}

class Mover {
 public:
  // Everything a move needs is allocated here, before it writes (may throw bad_alloc).
  Mover(const TableFile& t, const Plan& plan)
      : t_(t), plan_(plan), steps_(plan_steps(plan)), slot_bytes_(slot_bytes_for(steps_)),
        step_record_(slot_bytes_) {}

  uint32_t slot_bytes() const { return slot_bytes_; }
  void set_journal(HFILE journal, uint64_t slots_at) {
    journal_ = journal;
    slots_at_ = slots_at;
  }

  const std::vector<Step>& steps() const { return steps_; }

  // Runs the steps from `from` on; the step `from` takes its risk bytes from `saved`
  // when given (a step done again), else from the file.
  WORD run(size_t from, const uint8_t* saved) {
    size_t most = 0;
    for (const Step& s : steps_) most = std::max<size_t>(most, s.length);
    ScopedBlock in(std::max<size_t>(most, 1)), out(std::max<size_t>(most, 1));
    if (!in || !out) return DB_FAIL;
    for (size_t j = from; j < steps_.size(); ++j) {
      const Step& s = steps_[j];
      if (read_at(t_.file, s.src, in.data(), s.length) != int64_t(s.length)) return DB_FAIL;
      if (j == from && saved) {
        std::memcpy(in.data() + s.risk_at, saved, s.risk);
      } else if (WORD rc = record_step(uint32_t(j), in.data() + s.risk_at, s.risk)) {
        return rc;
      }
      if (WORD rc = write_step(s, in.data(), out.data())) return rc;
    }
    // Every step is done: a later open goes straight to the end.
    if (WORD rc = record_step(uint32_t(steps_.size()), nullptr, 0)) return rc;
    return finish();
  }

 private:
  WORD record_step(uint32_t j, const uint8_t* risk, uint32_t length) {
    uint8_t* bytes = step_record_.data();
    std::memset(bytes, 0, kStepHead);
    w16::put_u32(bytes, j);
    w16::put_u32(bytes + 4, length);
    if (length) std::memcpy(bytes + kStepHead, risk, length);
    w16::put_u32(bytes + 8, checksum({bytes + kStepHead, length}, checksum({bytes, 8})));
    return write_at(journal_, slots_at_ + uint64_t(j % 2) * slot_bytes_, bytes, kStepHead + length);
  }

  WORD write_step(const Step& s, const uint8_t* in, uint8_t* out) {
    if (plan_.kind == kInsert) return write_at(t_.file, s.dst, in, s.length);
    // The block's records but the removed ones, in order.
    const uint32_t L = plan_.record_length, count = s.length / L;
    auto r = std::lower_bound(plan_.removed.begin(), plan_.removed.end(), s.first_record);
    size_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
      if (r != plan_.removed.end() && *r == s.first_record + i) {
        ++r;
        continue;
      }
      std::memcpy(out + kept * L, in + size_t(i) * L, L);
      ++kept;
    }
    return kept ? write_at(t_.file, s.dst, out, kept * L) : DB_OK;
  }

  WORD finish() {
    const uint64_t end = record_offset(plan_, plan_.new_count + 1ull);
    if (plan_.kind == kInsert)
      if (WORD rc = write_at(t_.file, record_offset(plan_, plan_.first), plan_.inserted.data(), plan_.inserted.size()))
        return rc;
    const uint8_t mark = kEndOfData;
    if (WORD rc = write_at(t_.file, end, &mark, 1)) return rc;
    if (plan_.kind == kRemove)
      if (WORD rc = set_file_length(t_.file, end + 1)) return rc;
    uint8_t count[4];
    w16::put_u32(count, plan_.new_count);
    if (WORD rc = write_at(t_.file, kCountAt, count, sizeof count)) return rc;
    return commit_file(t_.file);
  }

  const TableFile& t_;
  const Plan& plan_;
  std::vector<Step> steps_;
  uint32_t slot_bytes_;
  std::vector<uint8_t> step_record_;
  HFILE journal_ = HFILE_ERROR;
  uint64_t slots_at_ = 0;
};

// Reads a journal back: DB_OK with the plan and the step to start from (and its saved
// bytes), DB_BADNDX when it is not whole (never followed by a table write), DB_FAIL
// when it cannot be read.
WORD read_journal(HFILE journal, Plan& p, uint32_t& slot_bytes, uint64_t& slots_at, size_t& from,
                  std::vector<uint8_t>& saved, bool& saved_valid) {
  int64_t length = file_length(journal);
  if (length < 0 || length > kMostJournal) return DB_FAIL;
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  if (read_at(journal, 0, bytes.data(), bytes.size()) != int64_t(bytes.size())) return DB_FAIL;
  w16::ByteReader r{{bytes.data(), bytes.size()}};
  const uint8_t* magic = r.take(sizeof kMagic);
  if (!magic || std::memcmp(magic, kMagic, sizeof kMagic) != 0) return DB_BADNDX;
  p.kind = r.u32();
  p.record_length = r.u32();
  p.header_length = r.u32();
  p.old_count = r.u32();
  p.new_count = r.u32();
  uint32_t first_or_count = r.u32();
  uint32_t plan_length = r.u32();
  uint32_t sum = r.u32();
  if (!r.ok || !r.has(plan_length)) return DB_BADNDX;
  std::span<const uint8_t> plan = r.span(plan_length);
  if (checksum(plan, checksum({bytes.data(), kJournalHead - 4})) != sum) return DB_BADNDX;
  if (p.record_length < 2 || p.header_length < 34) return DB_BADNDX;
  w16::ByteReader pr{plan};
  if (p.kind == kInsert) {
    uint32_t added = p.new_count - p.old_count;
    if (p.new_count <= p.old_count || plan_length != uint64_t(added) * p.record_length || first_or_count < 1 ||
        first_or_count > p.old_count)
      return DB_BADNDX;
    p.first = first_or_count;
    p.inserted.assign(plan.begin(), plan.end());
  } else if (p.kind == kRemove) {
    if (first_or_count == 0 || plan_length != uint64_t(first_or_count) * 4 ||
        p.old_count - p.new_count != first_or_count || p.new_count >= p.old_count)
      return DB_BADNDX;
    for (uint32_t i = 0; i < first_or_count; ++i) {
      DWORD n = pr.u32();
      if (n < 1 || n > p.old_count || (!p.removed.empty() && n <= p.removed.back())) return DB_BADNDX;
      p.removed.push_back(n);
    }
  } else {
    return DB_BADNDX;
  }
  std::vector<Step> steps = plan_steps(p);
  slot_bytes = slot_bytes_for(steps);
  slots_at = kJournalHead + plan_length;
  // The latest whole step record says where to go on.
  from = 0;
  saved_valid = false;
  long best = -1;
  for (int slot = 0; slot < 2; ++slot) {
    uint64_t at = slots_at + uint64_t(slot) * slot_bytes;
    if (at + kStepHead > bytes.size()) continue;
    const uint8_t* head = bytes.data() + at;
    uint32_t step = w16::get_u32(head), risk = w16::get_u32(head + 4), check = w16::get_u32(head + 8);
    if (risk > slot_bytes - kStepHead || at + kStepHead + risk > bytes.size()) continue;
    if (checksum({head + kStepHead, risk}, checksum({head, 8})) != check) continue;
    if (step > steps.size() || step % 2 != uint32_t(slot)) continue;
    if (step < steps.size() && risk != steps[step].risk) continue;
    if (long(step) > best) {
      best = long(step);
      saved.assign(head + kStepHead, head + kStepHead + risk);
    }
  }
  if (best >= 0) {
    from = size_t(best);
    saved_valid = true;
  }
  return DB_OK;
}

// Writes the journal and brings it to disk: the journal's handle, or HFILE_ERROR. A
// journal that is there already belongs to a move another process is making (an open
// finishes any other), and is left alone. The journal stays locked while the move runs,
// so that another process opening the table does not finish it at the same time.
HFILE make_journal(const std::string& path, const std::vector<uint8_t>& bytes) {
  HFILE existing = open_for_update(path.c_str());
  if (existing != HFILE_ERROR) {
    close_file(existing);
    return HFILE_ERROR;
  }
  HFILE journal = create_file(path.c_str());
  if (journal == HFILE_ERROR) return HFILE_ERROR;
  if (!lock_file(journal)) {
    close_file(journal);
    return HFILE_ERROR;
  }
  if (write_at(journal, 0, bytes.data(), bytes.size()) != DB_OK || commit_file(journal) != DB_OK) {
    close_file(journal);
    delete_journal(path);
    return HFILE_ERROR;
  }
  return journal;
}

// Runs a new move; on a failed write, finishes it from the journal instead.
MoveResult run_move(const TableFile& t, const Plan& plan) {
  const std::string path = journal_path(t.path);
  Mover mover(t, plan);
  std::vector<uint8_t> bytes = journal_bytes(plan, mover.slot_bytes());
  std::vector<uint8_t> room(plan.kind == kInsert ? plan.inserted.size() : 0);
  HFILE journal = make_journal(path, bytes);
  if (journal == HFILE_ERROR) return MoveResult::kRolledBack;
  mover.set_journal(journal, bytes.size() - 2 * size_t(mover.slot_bytes()));

  if (plan.kind == kInsert) {
    // Room for the moved records first, after the end mark: when the disk is full this
    // is the write that fails, and nothing has moved yet.
    const uint64_t end = record_offset(plan, plan.old_count + 1ull);
    if (write_at(t.file, end + 1, room.data(), room.size()) != DB_OK) {
      set_file_length(t.file, end + 1);
      close_file(journal);
      delete_journal(path);
      return MoveResult::kRolledBack;
    }
  }
  WORD rc = mover.run(0, nullptr);
  close_file(journal);
  if (rc == DB_OK) {
    delete_journal(path);
    return MoveResult::kDone;
  }
  return finish_interrupted_move(t.file, t.path) == DB_OK ? MoveResult::kDone : MoveResult::kLeftForOpen;
}

// Memory for a move is taken before anything is written: running out of it leaves the
// table as it was.
template <typename Make>
MoveResult run_planned(const TableFile& t, Make make) {
  try {
    Plan p = make();
    return run_move(t, p);
  } catch (const std::bad_alloc&) {
    return MoveResult::kRolledBack;
  }
}

}  // namespace

MoveResult insert_records(const TableFile& table, uint32_t count, uint32_t first, std::span<const uint8_t> records) {
  return run_planned(table, [&] {
    Plan p;
    p.kind = kInsert;
    p.record_length = table.record_length;
    p.header_length = table.header_length;
    p.old_count = count;
    p.new_count = count + uint32_t(records.size() / table.record_length);
    p.first = first;
    p.inserted.assign(records.begin(), records.end());
    return p;
  });
}

MoveResult remove_records(const TableFile& table, uint32_t count, std::span<const DWORD> removed) {
  return run_planned(table, [&] {
    Plan p;
    p.kind = kRemove;
    p.record_length = table.record_length;
    p.header_length = table.header_length;
    p.old_count = count;
    p.new_count = count - uint32_t(removed.size());
    p.removed.assign(removed.begin(), removed.end());
    return p;
  });
}

namespace {

WORD finish_from_journal(HFILE file, LPCSTR path) {
  const std::string name = journal_path(path);
  HFILE journal = open_for_update(name.c_str());
  if (journal == HFILE_ERROR) return DB_OK;
  if (!lock_file(journal)) {
    // Another process is making this move now.
    close_file(journal);
    return DB_FAIL;
  }
  Plan plan;
  uint32_t slot_bytes = 0;
  uint64_t slots_at = 0;
  size_t from = 0;
  std::vector<uint8_t> saved;
  bool saved_valid = false;
  WORD rc = read_journal(journal, plan, slot_bytes, slots_at, from, saved, saved_valid);
  if (rc == DB_BADNDX) {
    // Not whole: it was being written, and nothing of the table had moved.
    close_file(journal);
    delete_journal(name);
    return DB_OK;
  }
  if (rc == DB_OK) {
    uint8_t lengths[4];
    if (read_at(file, 8, lengths, sizeof lengths) != int64_t(sizeof lengths)) rc = DB_FAIL;
    else if (w16::get_u16(lengths) != plan.header_length || w16::get_u16(lengths + 2) != plan.record_length) rc = DB_FAIL;
  }
  if (rc == DB_OK) {
    TableFile t{file, path, plan.header_length, plan.record_length};
    Mover mover(t, plan);
    mover.set_journal(journal, slots_at);
    if (saved_valid && from >= mover.steps().size()) {
      rc = mover.run(mover.steps().size(), nullptr);
    } else {
      rc = mover.run(from, saved_valid ? saved.data() : nullptr);
    }
    if (rc != DB_OK) rc = DB_WRITEERR;
  }
  close_file(journal);
  if (rc == DB_OK) delete_journal(name);
  return rc;
}

}  // namespace

WORD finish_interrupted_move(HFILE file, LPCSTR path) {
  try {
    return finish_from_journal(file, path);
  } catch (const std::bad_alloc&) {
    return DB_FAIL;
  }
}

}  // namespace kvdbw
