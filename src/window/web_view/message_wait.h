#pragma once

// Runs the calling thread's message loop (GetMessageA, TranslateMessage,
// DispatchMessageA) until `arrived` becomes true, however long that takes, or
// until `given_up` does (whoever sets it posts a message to the thread, so
// that the wait sees it): the thread's windows keep handling their messages
// meanwhile. A quit message taken from the queue during the wait is posted
// again afterwards, so that the thread's own loop still sees it.
void pump_messages_until(const bool& arrived, const bool& given_up);
