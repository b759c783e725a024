// The splash window, shown while the program starts and as the about box:
// the edition's title, the version, the pictures of the program directory
// and, when the vendor's news page for the edition answers, that page
// instead, for longer. It closes itself on its timer, and only then.
//
// The page is shown as text and pictures only (no scripts): every picture
// is fetched from the web by the window itself and nothing of this machine
// is ever read for it (NewsDocument). The page and each picture have a
// size limit, the whole load a time limit, and redirects stay on the host
// asked; a page past its limits is not shown. None of it holds the timer.
//
// The news page is the edition's (VornaConfig::NewsPage): ours unless the
// configuration names another, none when it names none.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QString>
#include <QTextBrowser>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

#include "config.h"

class QNetworkAccessManager;
class QNetworkReply;

namespace vorna {

class NewsDocument;
class TGestMessaggi;

class TfrSplash : public QDialog {
    Q_OBJECT
public:
    static constexpr int kInterval = 3000;      // ms, without the news page
    static constexpr int kNewsInterval = 7000;  // ms, with it
    static constexpr int kProbeTimeout = 3000;  // ms the probe waits at most
    static constexpr const char* kVersion = "15.02.001";  // shown as the language file words it

    // Reads the edition from the program directory's Vorna.ini, probes the
    // edition's news page (the window waits for the answer, at most
    // kProbeTimeout) and starts the timer. The window is then shown modally
    // as the about box, or by ShowAtStartUp.
    explicit TfrSplash(const std::filesystem::path& programDirectory, QWidget* parent = nullptr);

    // At start-up: created, shown at once and painted, without waiting; it
    // closes and destroys itself when its timer fires.
    static TfrSplash* ShowAtStartUp(const std::filesystem::path& programDirectory);

    // Asks for the page with an HTTP GET: true when it answers with status
    // 200 or 401, redirects followed within the address's host only. No answer within `timeoutMilliseconds`, an unreachable
    // host, an invalid address or any other status is false.
    static bool Probe(const QString& address, int timeoutMilliseconds = kProbeTimeout);

    // As the about box: a button with `caption` (and F1) that closes the
    // window and then runs `open`, which shows the help page. The window then
    // also waits while the mouse is over it.
    void OfferHelp(const QString& caption, std::function<void()> open);

    // Whether the news page fills the window: from a successful probe until
    // the page turns out to be unusable (failed, too long, too slow).
    bool NewsShown() const { return newsShown_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

public slots:
    // Closing is the timer's alone: Escape and the window manager's close
    // do nothing.
    void reject() override;

private:
    // The window's text for a key in the operator's language, `english`
    // without a language file or when the file lacks the key.
    using Texts = std::function<QString(const char* key, const char* english)>;
    // The window comes before the data module: it reads the operator's
    // language file itself, once for all its texts.
    // The catalogue itself, when asked for, serves the messages that the
    // window's own texts do not hold.
    Texts OperatorTexts(std::shared_ptr<const TGestMessaggi>* catalogue = nullptr) const;

    void FormShow();
    // The names assistive tools read, in the operator's language: the news
    // page and the pictures the window holds.
    void NameControls(const Texts& text);
    void TimerTimer();
    void LoadNews(const QString& address);
    void HideNews();
    // Fetches an address as the news page's rules allow: redirects within
    // its host only, at most `limit` bytes. `done` gets the body, whatever
    // the status, or null when there was no answer, the address was sent
    // elsewhere or the body went past the limit.
    void Fetch(const QUrl& url, qsizetype limit, const std::function<void(QNetworkReply*, const QByteArray*)>& done);

    std::filesystem::path programDir_;
    // Vorna.ini, read once: the window comes before the data module.
    const VornaConfig config_;
    bool newsShown_ = false;
    bool newsLoaded_ = false;
    bool closing_ = false;
    std::function<void()> help_;  // as the about box: opens the help page

    QLabel* lbNamePrg_ = nullptr;
    QLabel* Label3_ = nullptr;
    QLabel* ImgSplash_ = nullptr;
    QLabel* ImageLogo_ = nullptr;
    QLabel* Label2_ = nullptr;
    QLabel* lbAvviso_ = nullptr;
    QTextBrowser* WebBrowser1_ = nullptr;
    NewsDocument* news_ = nullptr;
    QTimer* Timer_ = nullptr;
    QNetworkAccessManager* network_ = nullptr;
};

}  // namespace vorna
