// One compiler dialog per user: a second start hands its source path to the first, which comes
// to the front, and ends.
#pragma once

#include <functional>
#include <memory>

#include <QString>

class QLocalServer;

namespace zintra {

class SingleInstance {
  public:
    // name: the local socket's name or full path (defaultName() outside tests).
    explicit SingleInstance(QString name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when a running dialog took the path (empty: just come to the front); this start
    // should then end. False when there is none, also when its socket outlived it.
    bool passToRunning(const QString& path) const;
    // From now on later starts reach onMessage, on this thread's event loop. A socket left by a
    // dialog that is gone is replaced.
    bool listen(std::function<void(const QString& path)> onMessage);

    // $XDG_RUNTIME_DIR/zintra-compiler, else a per-user name in the temporary folder.
    static QString defaultName();

  private:
    QString m_name;
    std::unique_ptr<QLocalServer> m_server;
};

}  // namespace zintra
