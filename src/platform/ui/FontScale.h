#pragma once

#include <QObject>

class QLabel;

// The font-size setting applied to every QLabel of the application: 0 "默认" keeps the
// size a label was given, 1 "加大" makes it 20% larger (at least 2 points).
// install() once (application or test start); changes apply to existing labels at once.
// A label opts out with the dynamic property "fontScaleExempt" = true. Main thread only.
class FontScale : public QObject {
    Q_OBJECT
public:
    static FontScale& instance();
    static void install();                         // watches labels as they are polished
    static void setAppFontSize(int appFontSize);   // out-of-range values count as 0
    [[nodiscard]] static int appFontSize();
    [[nodiscard]] static qreal scaledPointSize(qreal basePointSize, int appFontSize);
    static void apply(QLabel* label);              // scale one label now

Q_SIGNALS:
    void appFontSizeChanged(int appFontSize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FontScale() = default;
    int m_appFontSize = 0;
    bool m_applying = false;
    bool m_installed = false;
};
