// News, banner and feedback replies, and the feedback submission the simulator reads.
#include "RecordFuzz.h"
#include "protocol/FeedbackObj.h"
#include "protocol/FeedbackReplyVector.h"
#include "protocol/GuangGaoItems.h"
#include "protocol/NewsItemObjs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return fuzz::run<NewsItemObjs, GuangGaoItems, FeedbackReplyVector, FeedbackObj>(data, size);
}
