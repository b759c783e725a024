/*
 * Keeps every layout the inscription passed through in states_, with at_ on the one shown. Record
 * cuts off any redo branch, then appends a state or merges it into the top step. Undo and Redo
 * only move at_, and Unsaved compares the current state with the kept and fresh marks.
 */
#include "edithistory.h"

#include <algorithm>

namespace vorna {

// The limit is raised to at least two, so one step back is always possible.
EditHistory::EditHistory(size_t limit) : limit_(std::max<size_t>(limit, 2)), states_(1) {}

void EditHistory::Start(const Layout& state) {
    states_.assign(1, state);
    at_ = 0;
    field_.clear();
    kept_.reset();
    fresh_ = state;
}

bool EditHistory::Record(const Layout& state, const std::string& field) {
    if (state == states_[at_]) return false;
    states_.erase(states_.begin() + static_cast<std::ptrdiff_t>(at_) + 1, states_.end());
    // Typing on in the field of the step on top changes that step.
    if (!field.empty() && field == field_ && at_ > 0) {
        // at_ > 0 keeps the starting state from being overwritten, so merged typing can always be
        // undone back to it.
        states_[at_] = state;
        return true;
    }
    states_.push_back(state);
    if (states_.size() > limit_) states_.erase(states_.begin());
    at_ = states_.size() - 1;
    field_ = field;
    return true;
}

std::optional<Layout> EditHistory::Undo() {
    field_.clear();
    if (!CanUndo()) return std::nullopt;
    return states_[--at_];
}

std::optional<Layout> EditHistory::Redo() {
    field_.clear();
    if (!CanRedo()) return std::nullopt;
    return states_[++at_];
}

void EditHistory::MarkKept() {
    field_.clear();
    kept_ = states_[at_];
}

void EditHistory::MarkFresh() {
    field_.clear();
    fresh_ = states_[at_];
}

bool EditHistory::Unsaved() const {
    const Layout& now = states_[at_];
    return !(kept_ && *kept_ == now) && !(fresh_ && *fresh_ == now);
}

}  // namespace vorna
