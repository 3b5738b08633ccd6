#pragma once
// One package on the package screen: its name and a button that applies for it ("申请") or
// cancels it ("取消"), as the package's "operation" says; the button hands the package's
// command word to the delegate. Main thread only.
#include "platform/ui/UITableViewCell.h"
#include "shell/menus/KKProductModel.h"

#include <QLabel>
#include <QPointer>

class UIButton;

class KKProductDelegate {
public:
    virtual void clickWithCode(const QString& code) = 0;

protected:
    virtual ~KKProductDelegate() = default;
};

class KKProductTableCell : public UITableViewCell {
    Q_OBJECT
public:
    explicit KKProductTableCell(QWidget* parent = nullptr);
    [[nodiscard]] static QString getCellName() { return QStringLiteral("KKProductTableCell"); }

    QPointer<QLabel> dealname;
    QPointer<UIButton> operation;
    QString code;
    KKProductItemModel productItem;

    void setProductItem(const KKProductItemModel& item);
    // Held weakly when it is a QObject.
    template <typename D> void setDelegate(D* delegate) {
        m_delegateObject = delegate;
        m_delegate = delegate;
    }
    void click();

private:
    QPointer<QObject> m_delegateObject;
    KKProductDelegate* m_delegate = nullptr;
};
