#include "core/BackgroundPool.h"

#include <QThreadPool>

namespace Orvo {
namespace Utils {

QThreadPool &BackgroundPool()
{
    static QThreadPool pool;
    return pool;
}

} // namespace Utils
} // namespace Orvo
