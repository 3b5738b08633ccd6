/*
 * Keeps a process-wide log of records in a function-local static vector. record appends, last
 * scans from the newest entry back, texts collects in the order recorded, and clear empties it.
 */
#include "platform/ui/UIRecorder.h"

namespace {
std::vector<UIRecord>& store()
{
    static std::vector<UIRecord> entries;
    return entries;
}
// Keeps a long-running program from growing without bound.
constexpr size_t kMaxEntries = 2000;
}

void UIRecorder::record(const UIRecord& entry)
{
    auto& s = store();
    // At 2000 entries the oldest 1000 are erased at once, so the vector shrinks by half at a time
    // rather than one entry per call.
    if (s.size() >= kMaxEntries)
        s.erase(s.begin(), s.begin() + static_cast<long>(kMaxEntries / 2));
    s.push_back(entry);
}

const std::vector<UIRecord>& UIRecorder::entries()
{
    return store();
}

UIRecord UIRecorder::last(const QString& kind)
{
    const auto& s = store();
    for (auto it = s.rbegin(); it != s.rend(); ++it) {
        if (it->kind == kind)
            return *it;
    }
    return {};
}

QStringList UIRecorder::texts(const QString& kind)
{
    QStringList out;
    for (const auto& e : store()) {
        if (e.kind == kind)
            out << e.text;
    }
    return out;
}

void UIRecorder::clear()
{
    store().clear();
}
