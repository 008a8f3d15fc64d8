#include <gtest/gtest.h>

#include "unit/event_recorder.h"
#include "window/toolkit/event_dispatch.h"

namespace {

const HWND SOME_WINDOW = reinterpret_cast<HWND>(0x1234);

ControlFlow exit_three_on_close_else_wait(const Event& event) {
  return std::holds_alternative<CloseRequested>(event) ? ControlFlow::exit_with_code(3) : ControlFlow::wait();
}

// Waits at the start, then asks for 3 on a close request and 5 on anything
// else.
ControlFlow exit_three_on_close_else_exit_five(const Event& event) {
  // Without this branch, LoopStarted would already ask for 5. As the first exit request is final,
  // the close request could then no longer set 3.
  if (std::holds_alternative<LoopStarted>(event)) {
    return ControlFlow::wait();
  }
  return ControlFlow::exit_with_code(std::holds_alternative<CloseRequested>(event) ? 3 : 5);
}

}  // namespace

TEST(EventDispatcher, HoldsEventsUntilTheHandlerIsInstalledThenDeliversThemRightAfterTheStart) {
  auto log = std::make_shared<EventLog>();
  EventDispatcher dispatcher(nullptr);
  dispatcher.produce(WindowResized{SOME_WINDOW, SIZE{800, 600}});
  EXPECT_FALSE(dispatcher.holds_close_request());
  dispatcher.produce(CloseRequested{SOME_WINDOW});
  EXPECT_TRUE(log->events.empty());
  EXPECT_TRUE(dispatcher.holds_close_request()) << "a close request is held until the loop runs";

  dispatcher.start(make_event_handler(RecordingHandler(log, always_wait)));
  EXPECT_FALSE(dispatcher.holds_close_request()) << "delivered, it is held no longer";
  const std::vector<std::string> expected = {"LoopStarted", "WindowResized", "CloseRequested"};
  EXPECT_EQ(event_names(log->events), expected);
  EXPECT_EQ(std::get<WindowResized>(log->events[1]).client_size.cx, 800);

  dispatcher.produce(FocusChanged{SOME_WINDOW, true});
  EXPECT_EQ(log->events.size(), 4u) << "once started, events are delivered at once";
}

TEST(EventDispatcher, AnExitRequestIsFinalAndLaterWritesAreDiscarded) {
  struct Case {
    const char* name;
    RecordingHandler::Answer answer;
  };
  const Case cases[] = {
      {"later calls ask to wait", exit_three_on_close_else_wait},
      {"later calls ask for another code", exit_three_on_close_else_exit_five},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto log = std::make_shared<EventLog>();
    int exit_notices = 0;
    // The callback counts how often the dispatcher announces an exit. The other tests pass null,
    // as they don't look at this.
    EventDispatcher dispatcher([&exit_notices] { ++exit_notices; });
    dispatcher.start(make_event_handler(RecordingHandler(log, c.answer)));
    dispatcher.produce(CloseRequested{SOME_WINDOW});
    ASSERT_EQ(dispatcher.control_flow(), ControlFlow::exit_with_code(3));
    EXPECT_EQ(exit_notices, 1);

    // These three calls reach the handler after the exit was requested, and its answers to them
    // must change nothing.
    dispatcher.end_batch();
    dispatcher.produce(CloseRequested{SOME_WINDOW});
    dispatcher.finish();
    EXPECT_EQ(dispatcher.control_flow(), ControlFlow::exit_with_code(3));
    EXPECT_EQ(exit_notices, 1) << "the exit is announced once";
    // The calls are LoopStarted, CloseRequested, BatchEnded, CloseRequested and LoopDestroyed. The
    // exit is set during the second, so from index 2 on the handler is handed exit code 3,
    // whatever it wrote in the call before.
    ASSERT_EQ(log->flows_received.size(), 5u);
    for (std::size_t call = 2; call < 5; ++call) {
      EXPECT_EQ(log->flows_received[call], ControlFlow::exit_with_code(3)) << "call " << call;
    }
  }
}

TEST(EventDispatcher, AnEventProducedDuringAHandlerCallIsDeliveredAfterItReturns) {
  // The handler's own call produces an event, as a message it sends would.
  struct Reentrant {
    EventDispatcher* dispatcher;
    std::vector<std::string>* trace;
    int depth = 0;
    void operator()(const Event& event, ControlFlow&) {
      ++depth;
      trace->push_back(std::string("begin ") + (depth > 1 ? "nested " : "") + event_name(event));
      if (std::holds_alternative<FocusChanged>(event)) {
        dispatcher->produce(WindowMoved{SOME_WINDOW, POINT{1, 2}});
      }
      trace->push_back("end " + event_name(event));
      --depth;
    }
  };
  std::vector<std::string> trace;
  EventDispatcher dispatcher(nullptr);
  dispatcher.start(make_event_handler(Reentrant{&dispatcher, &trace}));
  dispatcher.produce(FocusChanged{SOME_WINDOW, true});
  const std::vector<std::string> expected = {"begin LoopStarted", "end LoopStarted",   "begin FocusChanged",
                                             "end FocusChanged",  "begin WindowMoved", "end WindowMoved"};
  EXPECT_EQ(trace, expected);
}

TEST(EventDispatcher, FinishingDeliversLoopDestroyedAndThenReleasesTheHandler) {
  auto log = std::make_shared<EventLog>();
  EventDispatcher dispatcher(nullptr);
  dispatcher.start(make_event_handler(RecordingHandler(log, always_wait)));
  dispatcher.end_batch();
  // The end of a batch does not end the loop, so the handler must still be there.
  EXPECT_FALSE(log->handler_released);
  dispatcher.finish();
  const std::vector<std::string> expected = {"LoopStarted", "BatchEnded", "LoopDestroyed"};
  EXPECT_EQ(event_names(log->events), expected);
  EXPECT_TRUE(log->handler_released);
  // Producing after the finish is allowed, and the event is dropped: the log stays at its three
  // entries.
  dispatcher.produce(CloseRequested{SOME_WINDOW});
  EXPECT_EQ(log->events.size(), 3u) << "nothing reaches a released handler";
}
