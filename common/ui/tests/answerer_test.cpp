// The modal answerer itself: boxes opened by an answer are answered too, and a box its answer
// leaves open is closed instead of hanging the test.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "velmora/ui/messages.h"
#include "velmora/ui/testing/modal_answerer.h"

namespace velmora::ui {
namespace {

using testing::Inspect;
using testing::ModalAnswerer;
using testing::PressOk;

TEST(ModalAnswerer, AnswersABoxThatAnAnswerOpens) {
    ModalAnswerer answerer;
    answerer.Expect(Inspect([](QWidget*) { ShowMessage(std::string("inner"), std::string("B")); }));
    answerer.Expect(PressOk());
    ShowMessage(std::string("outer"), std::string("A"));
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_EQ(answerer.Seen()[0].text, "outer");
    EXPECT_EQ(answerer.Seen()[1].text, "inner");
    EXPECT_EQ(answerer.Unexpected(), 0);
}

TEST(ModalAnswerer, ClosesABoxWithNoAnswerWaiting) {
    ModalAnswerer answerer;
    ShowMessage(std::string("nobody expects this"), std::string("Surprise"));
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_FALSE(answerer.Seen()[0].expected);
    EXPECT_EQ(answerer.Unexpected(), 1);
}

TEST(ModalAnswerer, ClosesABoxItsAnswerLeftOpen) {
    ModalAnswerer answerer;
    answerer.Expect([](QWidget*) {});  // does not end the box
    QElapsedTimer clock;
    clock.start();
    ShowMessage(std::string("stuck"), std::string("Stuck"));
    EXPECT_LT(clock.elapsed(), 10000);
    ASSERT_EQ(answerer.Seen().size(), 2u);
    EXPECT_TRUE(answerer.Seen()[0].expected);
    EXPECT_FALSE(answerer.Seen()[1].expected);
    EXPECT_EQ(answerer.Unexpected(), 1);
}

}  // namespace
}  // namespace velmora::ui
