/*
 * Screen that changes the signed-in user's nickname and sex, confirmed with a one-time code.
 * viewDidLoad builds the form from AppDelegate.user. getRandCodeAction asks for a code and
 * updateInfoAction checks and sends the change. requestFinished applies the reply to the local
 * user. The values sent are kept in m_sentMobile, m_sentName and m_sentSex, so a reply is applied
 * with what the service was given, not with what the fields hold by the time it arrives.
 */
#include "services/account/UserModifyInfoViewController.h"

#include "platform/StoredText.h"
#include "platform/ui/Toast.h"
#include "platform/ui/UIButton.h"
#include "platform/ui/UISegmentedControl.h"
#include "platform/ui/UITextField.h"
#include "services/account/UserCenterApi.h"
#include "shell/AppDelegate.h"
#include "shell/LocalFiles.h"
#include "shell/UserDictionary.h"

#include <QLabel>

UserModifyInfoViewController::UserModifyInfoViewController(QWidget* parent) : AccountFormViewController(parent) {
    setObjectName(QStringLiteral("UserModifyInfoViewController"));
    setTitle(QStringLiteral("修改资料"));
}

void UserModifyInfoViewController::viewDidLoad() {
    AccountFormViewController::viewDidLoad();
    const AppDelegate* app = AppDelegate::app();
    // Without an app instance the form starts empty instead of reading through a null pointer.
    const QVariantMap user = app ? app->user : QVariantMap();
    mobileTextField = addField("mobileTextField", QStringLiteral("手机号码"), 20, true, false, 200);
    mobileTextField->setText(user.value(QStringLiteral("mobile")).toString());
    // The number names the account whose data is changed, and requestFinished compares it with the
    // signed-in user, so it is shown but cannot be edited.
    mobileTextField->setReadOnly(true);
    getRandCodeButton = addButton("getRandCodeButton", QStringLiteral("获取验证码"), QRect(240, 20, 105, 40),
                                  [this] { getRandCodeAction(); });
    nickNameTextField = addField("nickNameTextField", QStringLiteral("请输入昵称"), 70);
    nickNameTextField->setText(user.value(QStringLiteral("cnname")).toString());
    randCodeTextField = addField("randCodeTextField", QStringLiteral("请输入验证码"), 120, true);
    auto* sexLabel = new QLabel(QStringLiteral("性别"), this);
    sexLabel->setGeometry(30, 170, 50, 34);
    sexLabel->show();
    sexSc = new QWidget(this);
    sexSc->setObjectName(QStringLiteral("sexSc"));
    sexSc->setGeometry(85, 170, 260, 34);
    segmentView = addSexChoice(sexSc);
    segmentView->setSelectedSegmentIndex(UserDictionary::sexIndex(user));
    updateInfoButton = addButton("updateInfoButton", QStringLiteral("提交"), QRect(30, 230, 315, 44),
                                 [this] { updateInfoAction(); });
}

void UserModifyInfoViewController::getRandCodeAction() {
    const QString number = mobileTextField->text().trimmed();
    // checkCodeRequest returns an empty string for an acceptable number, else the message to show;
    // nothing is sent in that case.
    if (const QString message = UserCenterApi::checkCodeRequest(number); !message.isEmpty()) {
        toast(message);
        return;
    }
    // The "type" value "modify" keeps this code apart from a registration code, which the
    // registration screen asks for with "reg".
    sendCode(QStringLiteral("/sms/rand"), {{"mobile", number}, {"type", "modify"}}, UserCenterApi::kCodeTag, getRandCodeButton);
}

void UserModifyInfoViewController::updateInfoAction() {
    // A second tap while the form request runs is ignored, so only one change is out and the
    // m_sent fields describe that change.
    if (formRequestRunning()) return;
    const QString nickname = nickNameTextField->text().trimmed(), code = randCodeTextField->text().trimmed();
    if (const QString message = UserCenterApi::checkModify(nickname, code); !message.isEmpty()) {
        toast(message);
        return;
    }
    m_sentMobile = mobileTextField->text().trimmed();
    m_sentName = nickname;
    // An unselected control reports -1, which is sent as "0"; index 2 is sent as "2".
    m_sentSex = QString::number(std::max(0, segmentView->selectedSegmentIndex()));
    sendForm(QStringLiteral("/user/modifyInfo"),
             {{"mobile", m_sentMobile}, {"randcode", code}, {"cnname", m_sentName}, {"sex", m_sentSex}},
             UserCenterApi::kModifyTag, updateInfoButton, QStringLiteral("提交中，请稍候..."));
}

void UserModifyInfoViewController::requestFinished(JsonHttpClient* request) {
    const UserCenterApi::Envelope reply = UserCenterApi::envelope(request->responseObject());
    // endRequest runs before any branching, so the running state and the button end for every
    // reply, including code replies and refusals.
    endRequest(request, reply.ok());
    // A code reply, or any reply that is not ok, only shows the service's message and leaves the
    // screen open.
    if (request->tag() != UserCenterApi::kModifyTag || !reply.ok()) {
        toast(reply.returnMsg);
        return;
    }
    AppDelegate* app = AppDelegate::app();
    // Only the account it was sent for, and only while that user is still signed in. A change
    // that cannot be stored (a full disk) is not taken: the user and "personal" keep what they
    // held and the screen stays, so it can be sent again.
    if (app && app->user.value(QStringLiteral("mobile")).toString() == m_sentMobile) {
        // The change is built on a copy, so a failed save leaves app->user exactly as it was.
        QVariantMap changed = app->user;
        changed.insert(QStringLiteral("cnname"), StoredText::singleLine(m_sentName));
        changed.insert(QStringLiteral("sex"), m_sentSex);
        if (!LocalFiles::saveUser(changed)) {
            Toast::show(this, QStringLiteral("修改失败：资料无法保存到本机，请检查存储空间后重试"), Toast::kLong);
            return;
        }
        app->user = changed;
    }
    // This point is also reached when the signed-in number no longer matches: the message shows
    // and the screen closes without touching local data.
    toast(reply.returnMsg);
    goBackAction();
}
