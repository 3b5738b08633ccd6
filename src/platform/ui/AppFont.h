#pragma once
// The application's font, set up for a quick first text layout: fontconfig reads its
// configuration on a thread of its own while the application object is made (made before it,
// waited for by apply()), and the family that fontconfig prefers for Chinese sans-serif text
// becomes the application's font, unhinted, so laying out the Chinese texts never looks through
// every font for the characters a Latin family lacks, nor through the Chinese font for the
// auto-hinter. Main thread only (apply and the destructor).
#include <thread>

class AppFont {
public:
    AppFont();
    ~AppFont();
    AppFont(const AppFont&) = delete;
    AppFont& operator=(const AppFont&) = delete;

    // Once the application object exists. Nothing changes when no installed family has Chinese.
    void apply();

private:
    std::thread m_configuration;
};
