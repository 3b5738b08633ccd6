#include "platform/ui/AppFont.h"

#include <QApplication>
#include <QFont>

#include <fontconfig/fontconfig.h>

#include <memory>

namespace {

struct PatternFree {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

// fontconfig's choice for Chinese sans-serif text, when it really has Chinese.
QString chineseFamily() {
    Pattern pattern(FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=zh-cn")));
    if (!pattern) return {};
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match) return {};
    FcLangSet* languages = nullptr;
    FcChar8* family = nullptr;
    if (FcPatternGetLangSet(match.get(), FC_LANG, 0, &languages) != FcResultMatch ||
        FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("zh-cn")) == FcLangDifferentLang ||
        FcPatternGetString(match.get(), FC_FAMILY, 0, &family) != FcResultMatch)
        return {};
    return QString::fromUtf8(reinterpret_cast<const char*>(family));
}

}  // namespace

AppFont::AppFont() : m_configuration([] { FcInit(); }) {}

AppFont::~AppFont() {
    if (m_configuration.joinable()) m_configuration.join();
}

void AppFont::apply() {
    if (m_configuration.joinable()) m_configuration.join();
    const QString family = chineseFamily();
    if (family.isEmpty() || !qApp) return;
    QFont font = QApplication::font();
    font.setFamilies({family});
    // Unhinted, as the phone draws text: FreeType's auto-hinter would first look through every
    // character of the (large) Chinese font, and keep much of the file in memory.
    font.setHintingPreference(QFont::PreferNoHinting);
    QApplication::setFont(font);
}
