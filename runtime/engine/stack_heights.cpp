// Following the stack height through each function's code.
#include "runtime/engine/stack_heights.h"

#include <algorithm>

#include "core/builtin_catalogue.h"
#include "core/opcodes.h"

namespace zintra {

namespace {

bool isConstant(Op op) {
    return op == Op::CInt || op == Op::CChar || op == Op::CFloat || op == Op::CString;
}

// How many Values an instruction takes and leaves, or false when that is not known from the
// code alone (or the instruction ends the path).
bool stackEffect(std::span<const DecodedOp> ops, const DecodedOp& d, int& takes, int& leaves) {
    takes = 0;
    leaves = 0;
    switch (static_cast<Op>(d.op)) {
        case Op::CInt:
        case Op::CChar:
        case Op::CFloat:
        case Op::CString:
        case Op::GetG:
        case Op::GetL:
        case Op::IncGA:
        case Op::DecGA:
        case Op::IncLA:
        case Op::DecLA:
        case Op::IncGB:
        case Op::DecGB:
        case Op::IncLB:
        case Op::DecLB:
            leaves = 1;
            return true;
        case Op::ToInt:
        case Op::ToChar:
        case Op::ToFloat:
        case Op::ToString:
        case Op::SetG:
        case Op::SetL:
        case Op::Neg:
        case Op::Not:
            takes = leaves = 1;
            return true;
        case Op::Array:
            takes = 1;
            // A constant after Array pushes as many copies as the index says.
            return isPlain(ops[d.next]) && !isConstant(static_cast<Op>(ops[d.next].op));
        case Op::Add:
        case Op::Sub:
        case Op::Mult:
        case Op::Div:
        case Op::Mod:
        case Op::And:
        case Op::Or:
        case Op::Eq:
        case Op::NEq:
        case Op::LT:
        case Op::LTE:
        case Op::GT:
        case Op::GTE:
            takes = 2;
            leaves = 1;
            return true;
        case Op::SwapTEXT:
            takes = leaves = 2;
            return true;
        case Op::Jmp:
        case Op::SetRet0:
            return true;
        case Op::JmpZ:
        case Op::JmpNZ:
        case Op::SetRet:
        case Op::Pop:
        case Op::UnLink:
            takes = 1;
            return true;
        case Op::PopN:
            takes = d.operand;
            return true;
        case Op::Call: {
            const auto t = static_cast<std::uint32_t>(d.operand);
            if (t >= ops.size() - 1 || !isPlain(ops[t]) || ops[t].op != static_cast<int>(Op::Link))
                return false;
            takes = ops[t].operand;
            leaves = 1;
            return true;
        }
        case Op::CallBI:
            if (d.operand >= kBuiltinCount) return false;
            takes = kBuiltins[static_cast<std::size_t>(d.operand)].argCount;
            leaves = 1;
            return true;
        default:  // Ret, Link, Halt: the path ends or leaves the frame
            return false;
    }
}

// The cells of a local array as a function declares them: `CInt n, Array, constant` pushes n
// copies of the constant (none when n is not positive). Known from the code, since n is a
// constant too. `after` is where the path goes on.
bool constantCopies(std::span<const DecodedOp> ops, const DecodedOp& d, std::int64_t& copies,
                    std::uint32_t& after) {
    if (static_cast<Op>(d.op) != Op::CInt) return false;
    const DecodedOp& array = ops[d.next];
    if (!isPlain(array) || static_cast<Op>(array.op) != Op::Array) return false;
    const DecodedOp& constant = ops[array.next];
    if (!isPlain(constant) || !isConstant(static_cast<Op>(constant.op))) return false;
    copies = std::max<std::int64_t>(d.operand, 0);
    after = constant.next;
    return true;
}

// Whether the run cannot go on from an instruction whose effect the heights do not follow: it
// ends there (Halt, or an error the instruction reports) or leaves the frame (Ret, checked where
// it lands). Any other such instruction (a Call to no Link, a Link reached by a path, a constant
// after Array, a catalogue row past the catalogue) would go on to code the heights do not know.
bool endsThePath(const DecodedOp& d) {
    const Op op = static_cast<Op>(d.op);
    return op == Op::Halt || op == Op::Ret;
}

// Where the path goes on after an instruction: its successor and a jump's target.
int successors(const DecodedOp& d, std::uint32_t codeSize, std::uint32_t (&out)[2]) {
    const Op op = static_cast<Op>(d.op);
    const auto t = static_cast<std::uint32_t>(d.operand);
    if (op == Op::Jmp) {
        out[0] = t;
        return t < codeSize ? 1 : 0;
    }
    out[0] = d.next;
    if ((op == Op::JmpZ || op == Op::JmpNZ) && t < codeSize) {
        out[1] = t;
        return 2;
    }
    return 1;
}

// More Values than any stack limit lets a frame hold, so that heights stay far from overflow.
constexpr std::int64_t kMostCopies = std::int64_t{1} << 28;

class HeightWalker {
  public:
    HeightWalker(std::span<const DecodedOp> ops)
        : m_ops(ops),
          m_heights(ops.size(), kUnknownHeight),
          m_room(ops.size(), 0),
          m_walkOf(ops.size(), 0) {}

    // Follows one function from its first address; on a conflict, forgets all it found there.
    // Returns the greatest height the function's code reaches, or kUnknownHeight.
    std::int32_t walk(std::uint32_t entry, std::int32_t height) {
        m_visited.clear();
        m_work.clear();
        m_most = height;
        ++m_walk;
        if (!reach(entry, height)) {
            m_closed = false;
            return kUnknownHeight;
        }
        const auto codeSize = static_cast<std::uint32_t>(m_ops.size() - 1);
        while (!m_work.empty()) {
            const std::uint32_t at = m_work.back();
            m_work.pop_back();
            const DecodedOp& d = m_ops[at];
            if (!isPlain(d)) continue;
            const std::int32_t h = m_heights[at];
            std::int64_t copies = 0;
            std::uint32_t after = 0;
            if (constantCopies(m_ops, d, copies, after)) {
                // Past the copies the height is known again; a declaration too large for any
                // stack leaves the rest of the function without heights.
                if (copies > kMostCopies - h) {
                    m_closed = false;
                    continue;
                }
                if (!reach(after, h + static_cast<std::int32_t>(copies))) return forget();
                continue;
            }
            int takes = 0;
            int leaves = 0;
            if (!stackEffect(m_ops, d, takes, leaves)) {
                if (!endsThePath(d)) m_closed = false;
                continue;
            }
            if (h < takes) return forget();
            if (static_cast<Op>(d.op) == Op::UnLink) {
                // Past UnLink the frame is the caller's, which the heights do not follow: only
                // the Ret that leaves at once.
                const DecodedOp& then = m_ops[d.next];
                if (!isPlain(then) || static_cast<Op>(then.op) != Op::Ret) m_closed = false;
                continue;
            }
            std::uint32_t next[2] = {};
            const int count = successors(d, codeSize, next);
            // A jump tests and pops its condition before it goes either way.
            const std::int32_t onward = h - takes + leaves;
            for (int i = 0; i < count; ++i)
                if (!reach(next[i], onward)) return forget();
        }
        for (const std::uint32_t at : m_visited)
            m_room[at] = m_most;
        return m_most;
    }

    std::vector<std::int32_t> heights() { return std::move(m_heights); }
    std::vector<std::int32_t> room() { return std::move(m_room); }
    bool closed() const { return m_closed; }

  private:
    bool reach(std::uint32_t at, std::int32_t height) {
        m_most = std::max(m_most, height);
        if (at >= m_ops.size() - 1) return true;  // the instruction there reports it
        if (m_heights[at] == kUnknownHeight) {
            m_heights[at] = height;
            m_walkOf[at] = m_walk;
            m_visited.push_back(at);
            m_work.push_back(at);
            return true;
        }
        // Code another function's walk followed counts for that one's room alone.
        if (m_walkOf[at] != m_walk) m_closed = false;
        return m_heights[at] == height;
    }
    std::int32_t forget() {
        for (const std::uint32_t at : m_visited)
            m_heights[at] = kUnknownHeight;
        m_closed = false;
        return kUnknownHeight;
    }

    std::span<const DecodedOp> m_ops;
    std::vector<std::int32_t> m_heights;
    std::vector<std::int32_t> m_room;
    std::vector<std::int32_t> m_walkOf;  // the walk that first reached each address
    std::vector<std::uint32_t> m_visited;
    std::vector<std::uint32_t> m_work;
    std::int32_t m_most = 0;
    std::int32_t m_walk = 0;
    bool m_closed = true;
};

}  // namespace

StackHeights stackHeights(std::span<const DecodedOp> ops) {
    HeightWalker walker(ops);
    StackHeights found;
    found.mostAtStart = walker.walk(0, 0);
    const auto codeSize = static_cast<std::uint32_t>(ops.size() - 1);
    found.mostOfFrame.assign(ops.size(), kUnknownHeight);
    std::vector<bool> followed(ops.size());
    for (std::uint32_t at = 0; at < codeSize; ++at) {
        const DecodedOp& d = ops[at];
        if (!isPlain(d) || d.op != static_cast<int>(Op::Call)) continue;
        const auto t = static_cast<std::uint32_t>(d.operand);
        // Each function is followed once, from the first Call to it.
        if (t >= codeSize || followed[t] || !isPlain(ops[t]) ||
            ops[t].op != static_cast<int>(Op::Link))
            continue;
        followed[t] = true;
        found.mostOfFrame[t] = walker.walk(ops[t].next, ops[t].operand + 2);
    }
    found.heights = walker.heights();
    found.frameRoom = walker.room();
    found.closed = walker.closed() && found.mostAtStart != kUnknownHeight;
    return found;
}

}  // namespace zintra
