#pragma once
// Qt's raster drawing and image conversions share a large fill or conversion out among the threads
// of Qt's global pool while the thread that asked waits. Left alone that pool starts as many threads
// as the machine has processors, beside the program's own workers (app/WorkerSlots). Bounded to one
// thread, a pooled thread runs only while a thread that handed it work waits, so the threads running
// work never outnumber the processors the process may use. Called once the application object exists.

namespace Gui {

void BoundQtThreadPool();

}  // namespace Gui
