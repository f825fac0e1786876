#include "ZQ_Common/Style/StyleScratch.h"

namespace zqstyle {

StyleScratch& StyleScratch::OfThisThread() {
    thread_local StyleScratch scratch;
    return scratch;
}

}  // namespace zqstyle
