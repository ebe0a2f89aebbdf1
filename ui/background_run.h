// One linking run on a worker thread, while the user interface keeps its
// event loop: the progress window is drawn at once and stays live, also
// while LibreOffice exports the PDF, which blocks the run for seconds.
//
// What the run asks of the user interface, its save choosers and its
// progress display, is asked on the interface's thread while the run waits
// for the answer; nothing else of the interface is touched by the worker.
// While the run lasts, the window it was started from takes no input and
// cannot be closed (its own dialogs, the choosers and the progress window,
// can be used as ever).
//
//   run_in_background(window, request)
//     the run's result; an exception the run throws is thrown again here,
//     once the worker has ended.
#pragma once

#include "link/run.h"

class QWidget;

namespace parvello {

RunResult run_in_background(QWidget* window, const RunRequest& request);

}  // namespace parvello
