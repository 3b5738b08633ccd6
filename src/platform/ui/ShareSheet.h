#pragma once
// The share sheet, with what a desktop can do: "复制链接" puts the message on the clipboard
// and says so in a toast, "邮件" hands a mailto: address with the title as subject and the
// message as body to the desktop's mail program (URLOpener), "取消" (or a tap beside the
// sheet) shares nothing. The request is recorded by ShareService and answered through it with
// the platform chosen (kCopyLink, kEmail; empty and not shared for "取消"), on a later turn and
// only while the asker lives. One sheet at a time: a new request cancels the one on show.
// Main thread only.
#include "platform/ShareService.h"

#include <QString>

class QWidget;

namespace ShareSheet {

inline constexpr char kCopyLink[] = "copylink";
inline constexpr char kEmail[] = "email";

// Shows the sheet over the window of view, with a button for each platform of content it
// knows (in that order) and "取消". view also bounds the completion: it is dropped once view is gone.
void present(const ShareService::ShareContent& content, QWidget* view, ShareService::ShareCompletion completion);

}  // namespace ShareSheet
