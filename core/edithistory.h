// The edits of a slab's inscription, one state after another: what undo and
// redo step through, and whether the inscription holds work that no file
// keeps.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "layout.h"

namespace vorna {

class EditHistory {
public:
    // The states kept for undo, the current one included; the oldest go first.
    static constexpr size_t kDefaultLimit = 500;

    explicit EditHistory(size_t limit = kDefaultLimit);

    // Starts afresh from `state` (the program started): nothing to undo or
    // redo, and nothing unsaved.
    void Start(const Layout& state);

    // The inscription became `state` by an edit. Edits of one field in a
    // row (the same non-empty `field`) make one step, so that a word typed
    // goes back at once; any other edit starts a step of its own. A state
    // equal to the current one records nothing. True when recorded.
    bool Record(const Layout& state, const std::string& field = {});
    // The next edit starts a step of its own, even in the same field.
    void Break() { field_.clear(); }

    bool CanUndo() const { return at_ > 0; }
    bool CanRedo() const { return at_ + 1 < states_.size(); }
    // One step back or forward: the state to show, or nothing when there is
    // no step.
    std::optional<Layout> Undo();
    std::optional<Layout> Redo();
    const Layout& Current() const { return states_[at_]; }
    size_t Steps() const { return states_.size(); }

    // The current state is what a file now holds (saved or opened).
    void MarkKept();
    // The current state is a fresh start (a layout chosen anew, the
    // defaults): leaving it loses no work.
    void MarkFresh();
    // The current state is neither what a file holds nor a fresh start: it
    // holds work that would be lost.
    bool Unsaved() const;

private:
    size_t limit_;
    std::vector<Layout> states_;
    size_t at_ = 0;
    std::string field_;  // the field of the step on top, while it is typed
    std::optional<Layout> kept_;
    std::optional<Layout> fresh_;
};

}  // namespace vorna
