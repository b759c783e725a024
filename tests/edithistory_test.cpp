/*
 * Checks EditHistory, an undo stack of Layout states: Start sets the base, Record pushes a state
 * unless it equals the current one, and Undo and Redo move along the stack, returning the state
 * reached or nothing at either end. Records tagged with the same field name merge into one step
 * until another field, an untagged record, Break or an undo comes between. A size limit drops the
 * oldest states, and Unsaved compares the current position with the state last marked by MarkKept
 * or MarkFresh.
 */
#include <gtest/gtest.h>

#include "edithistory.h"

namespace vorna {
namespace {

// A layout whose first line holds `text`, of layout type `type`.
Layout State(const std::string& text, int32_t type = 0) {
    Layout layout;
    layout.iTipoLastra = type;
    // Three lines in every state mean two states differ only in the first line's text and the
    // layout type.
    layout.lines.resize(3);
    layout.lines[0].text = text;
    return layout;
}

TEST(EditHistory, UndoAndRedoStepThroughTheEditsAndANewEditDropsTheRedo) {
    EditHistory history;
    history.Start(State(""));
    EXPECT_FALSE(history.CanUndo());
    EXPECT_FALSE(history.Undo());
    history.Record(State("ROSSI"));
    // The same text with another type is still a new step, so equality covers the layout type too.
    history.Record(State("ROSSI", 1));  // another layout
    history.Record(State("", 1));

    ASSERT_EQ(history.Undo(), State("ROSSI", 1));
    ASSERT_EQ(history.Undo(), State("ROSSI"));
    EXPECT_TRUE(history.CanRedo());
    ASSERT_EQ(history.Redo(), State("ROSSI", 1));
    EXPECT_EQ(history.Current(), State("ROSSI", 1));

    history.Record(State("BIANCHI", 1));
    EXPECT_FALSE(history.CanRedo());
    EXPECT_FALSE(history.Redo());
    ASSERT_EQ(history.Undo(), State("ROSSI", 1));
    ASSERT_EQ(history.Undo(), State("ROSSI"));
    ASSERT_EQ(history.Undo(), State(""));
    EXPECT_FALSE(history.Undo());
}

TEST(EditHistory, TypingInOneFieldIsOneStepUntilAnotherFieldOrABreak) {
    EditHistory history;
    history.Start(State(""));
    for (const char* typed : {"R", "RO", "ROS"}) history.Record(State(typed), "edScritta1L1");
    // Steps counts stored states, so the start plus one merged typing step makes 2.
    EXPECT_EQ(history.Steps(), 2u);
    history.Record(State("ROS", 1), "");  // a choice between
    history.Record(State("ROSS", 1), "edScritta1L1");
    history.Break();
    history.Record(State("ROSSI", 1), "edScritta1L1");
    // The untagged record, the next tagged one and the one after Break each open a step: 2 + 3 =
    // 5.
    EXPECT_EQ(history.Steps(), 5u);
    ASSERT_EQ(history.Undo(), State("ROSS", 1));
    ASSERT_EQ(history.Undo(), State("ROS", 1));
    ASSERT_EQ(history.Undo(), State("ROS"));
    ASSERT_EQ(history.Undo(), State(""));
    // A step undone is not typed on: the next keystroke is a step of its own.
    history.Record(State("X"), "edScritta1L1");
    history.Record(State("XY"), "edScritta1L1");
    // The two keystrokes after the undo merge with each other, so a single undo returns to the
    // start.
    EXPECT_EQ(history.Undo(), State(""));
}

TEST(EditHistory, AnEqualStateRecordsNothing) {
    EditHistory history;
    history.Start(State("A"));
    EXPECT_FALSE(history.Record(State("A")));
    EXPECT_FALSE(history.CanUndo());
}

TEST(EditHistory, KeepsTheNewestStatesUpToItsLimit) {
    EditHistory history(4);
    history.Start(State("0"));
    // With a limit of 4, eleven states are offered and only 7 to 10 stay, so three undos reach 7
    // and the fourth fails.
    for (int i = 1; i <= 10; ++i) history.Record(State(std::to_string(i)));
    EXPECT_EQ(history.Steps(), 4u);
    int undone = 0;
    while (history.Undo()) ++undone;
    EXPECT_EQ(undone, 3);
    EXPECT_EQ(history.Current(), State("7"));
}

TEST(EditHistory, WorkIsUnsavedWhenNoFileAndNoFreshStartHoldsIt) {
    EditHistory history;
    history.Start(State(""));
    EXPECT_FALSE(history.Unsaved());
    history.Record(State("ROSSI"));
    EXPECT_TRUE(history.Unsaved());
    history.MarkKept();  // saved
    EXPECT_FALSE(history.Unsaved());
    history.Record(State("ROSSI MARIO"));
    EXPECT_TRUE(history.Unsaved());
    // Undo lands on the state MarkKept marked, so nothing is unsaved there.
    history.Undo();  // back to what the file holds
    EXPECT_FALSE(history.Unsaved());
    history.Redo();
    history.Record(State("", 1));  // another layout, chosen anew
    // MarkFresh clears the unsaved mark only for the current state, and earlier states keep
    // theirs.
    history.MarkFresh();
    EXPECT_FALSE(history.Unsaved());
    history.Undo();  // the unsaved text comes back, and is unsaved again
    EXPECT_TRUE(history.Unsaved());
    EXPECT_EQ(history.Current(), State("ROSSI MARIO"));
    // Start replaces the whole history with a base that is not unsaved.
    history.Start(State("", 2));
    EXPECT_FALSE(history.Unsaved());
}

}  // namespace
}  // namespace vorna
