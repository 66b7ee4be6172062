/*
 * Carries out interface requests: route changes go to the navigator, while toasts, the loading
 * indicator, notices and dialogs go to the overlay. Message text is cut to a bound or to one line
 * before it is laid out. Web addresses, folders and the clipboard go through the desktop, and a
 * web address that no browser takes is offered for copying instead. The navigator and the overlay
 * are borrowed, so both must outlive the calls made here.
 */
#include "root/widget_ui_host.h"

#include <QFileInfo>
#include <QPointer>

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPointer>

#include "common/detached_task.h"
#include "l10n/texts.h"
#include "text/web_address.h"
#include "ui/frame/navigator.h"
#include "ui/kit/display_text.h"
#include "ui/kit/route_names.h"
#include "ui/kit/ui_log.h"
#include "ui/overlay/app_dialog.h"
#include "ui/overlay/overlay_host.h"
#include "ui/overlay/progress_dialog.h"

WidgetUiHost::WidgetUiHost(Navigator &navigator, OverlayHost &overlay) : _navigator(navigator), _overlay(overlay) {}

void WidgetUiHost::pushRoute(const QString &route)
{
  _navigator.push(route);
}

void WidgetUiHost::replaceRoute(const QString &route)
{
  _navigator.replace(route);
}

void WidgetUiHost::resetToRoute(const QString &route)
{
  _navigator.resetTo(route);
}

void WidgetUiHost::popRoute()
{
  _navigator.pop();
}

bool WidgetUiHost::canPopRoute() const
{
  return _navigator.canPop();
}

void WidgetUiHost::toast(const QString &text)
{
  // Toasts also carry the service's refusals: only what a toast can show is laid out.
  _overlay.toast(DisplayText::bounded(text, 3, 200));
}

void WidgetUiHost::showLoading()
{
  _overlay.showLoading();
}

void WidgetUiHost::dismissLoading()
{
  _overlay.dismissLoading();
}

namespace {

// Both arguments are taken by value: the coroutine is still waiting on its dialog after openUrl()
// has returned and its temporary string is gone.
QCoro::Task<> offerAddress(QPointer<OverlayHost> overlay, QString address)
{
  const Texts &s = Texts::current();
  AppDialog::Options options;
  options.title = s.tips();
  // Only the displayed address is bounded; the clipboard gets it whole.
  options.content = s.browserUnavailable() + QStringLiteral("\n\n") + DisplayText::bounded(address, 4, 2000);
  options.okText = s.copy();
  options.cancelText = s.cancel();
  const int result = co_await overlay->dialog(std::move(options));
  // The overlay may be destroyed while the dialog is open, so the pointer is tested again before
  // the toast uses it.
  if (!overlay || result != AppDialog::accepted) co_return;
  QGuiApplication::clipboard()->setText(address);
  overlay->toast(s.copySuccess());
}

} // namespace

// Any result but accepted gives false, a dismissal included. Nothing of the host is read after the
// wait.
QCoro::Task<bool> WidgetUiHost::alert(Alert alert)
{
  AppDialog::Options options;
  options.title = DisplayText::bounded(alert.title, 2, 120);
  options.content = DisplayText::bounded(alert.content, 40, 4000);
  options.okText = alert.okText;
  options.cancelText = alert.cancelText;
  options.dismissible = alert.dismissible;
  options.destructive = alert.destructive;
  const int result = co_await _overlay.dialog(std::move(options));
  co_return result == AppDialog::accepted;
}

void WidgetUiHost::notice(const QString &title, const QString &content)
{
  // The callback holds the navigator rather than this host, so a later click does not need the
  // host.
  Navigator *navigator = &_navigator;
  // A message's title and its content, one line each: the notice redraws while it slides.
  _overlay.noticeWhenSeen(DisplayText::line(title), DisplayText::line(content), [navigator] { navigator->push(RouteName::msg); });
}

void WidgetUiHost::openUrl(const QUrl &url)
{
  if (!WebAddress::isWeb(url)) {
    // Removing the user info keeps a name or password written in the address out of the log.
    qCWarning(lcUi) << "not opening" << url.toString(QUrl::RemoveUserInfo) << "in the browser: only http and https addresses are opened";
    return;
  }
  if (QDesktopServices::openUrl(url)) return;
  // No browser took it (none is set, or none can start): the address is the user's to copy.
  qCWarning(lcUi) << "no browser opened the address: it is offered to copy";
  // openUrl() is no coroutine and cannot wait for the answer, so the dialog runs detached.
  runDetached(lcUi, "offering the address to copy", offerAddress(&_overlay, url.toString()));
}

void WidgetUiHost::setClipboard(const QString &text)
{
  QGuiApplication::clipboard()->setText(text);
}

namespace {

// The progress dialog as the UI host hands it out: it goes when the owner closes it or the
// person cancels, whichever comes first.
class OverlayProgress : public UiHost::Progress
{
public:
  OverlayProgress(OverlayHost &overlay, const QString &title, const QString &cancelText)
      : _dialog(new ProgressDialog(overlay.window(), title, cancelText))
  {
    // Connected before the dialog opens, so no finish is missed. onCancel is read only when the
    // dialog finishes, which lets the owner set it after progress() has returned.
    QObject::connect(_dialog.data(), &ModalLayer::finished, _dialog.data(), [this](int result) {
      if (result == ProgressDialog::cancelled && onCancel) onCancel();
    });
    runDetached(lcUi, "the progress dialog", overlay.open(_dialog.data()));
  }
  ~OverlayProgress() override { close(); }

  void setProgress(qint64 done, qint64 total) override
  {
    if (_dialog) _dialog->setProgress(done, total);
  }
  void close() override
  {
    if (!_dialog) return;
    // The handler captures this object, so it is cut off before finish() and before the destructor
    // ends. Clearing the pointer afterwards makes a second close() or a late setProgress() do
    // nothing.
    QObject::disconnect(_dialog.data(), &ModalLayer::finished, _dialog.data(), nullptr);
    _dialog->finish(ProgressDialog::done);
    _dialog.clear();
  }

private:
  QPointer<ProgressDialog> _dialog;
};

} // namespace

std::unique_ptr<UiHost::Progress> WidgetUiHost::progress(const QString &title, const QString &cancelText)
{
  return std::make_unique<OverlayProgress>(_overlay, title, cancelText);
}

void WidgetUiHost::openFolder(const QString &path)
{
  const QFileInfo info(path);
  // A missing path fails this test as well as a file, which the desktop would otherwise open in
  // its own program.
  if (!info.isDir()) {
    qCWarning(lcUi).noquote() << "not opening" << path << "in the file manager: it is not a folder";
    return;
  }
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(info.absoluteFilePath())))
    qCWarning(lcUi).noquote() << "no file manager opened" << path;
}
