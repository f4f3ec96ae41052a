/*
 * Limits Qt's global thread pool to a single thread.
 */
#include "gui/canvas/QtThreadPool.h"

#include <QThreadPool>

namespace Gui {

void BoundQtThreadPool() {
    if (QThreadPool* pool = QThreadPool::globalInstance()) pool->setMaxThreadCount(1);
}

}  // namespace Gui
