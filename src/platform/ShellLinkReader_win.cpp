// Windows shortcuts through the shell's link object, as the shell itself reads them.
#include "platform/KelvaroError.h"
#include "platform/ShortcutReaders.h"

#include <QDir>

#include <algorithm>
#include <iterator>

#include <windows.h>

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

namespace ShortcutReaders {

namespace {

// The buffers of the link object's getters: 260 characters and a terminator.
constexpr int BufferCharacters = 260;

// The platform's text for a failure code.
QString errorText(HRESULT code)
{
    wchar_t *buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, DWORD(code), 0, reinterpret_cast<LPWSTR>(&buffer), 0, nullptr);
    QString text = length > 0 ? QString::fromWCharArray(buffer, int(length)).trimmed() : QString();
    if (buffer)
        LocalFree(buffer);
    if (text.isEmpty())
        text = QStringLiteral("Error 0x%1").arg(quint32(code), 8, 16, QLatin1Char('0'));
    return text;
}

void check(HRESULT code)
{
    if (FAILED(code))
        throw KelvaroError(errorText(code));
}

// Releases an interface when the reading ends, by an error or not.
template <typename Interface> class Com
{
public:
    Com() = default;
    Com(const Com &) = delete;
    Com &operator=(const Com &) = delete;
    ~Com()
    {
        if (m_p)
            m_p->Release();
    }
    Interface *operator->() const { return m_p; }
    void **out() { return reinterpret_cast<void **>(&m_p); }

private:
    Interface *m_p = nullptr;
};

// The component-object library on this thread for as long as the reading lasts; the
// application initialises it at start-up, so this is usually a no-op.
class ComInitialisation
{
public:
    ComInitialisation() : m_result(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ComInitialisation(const ComInitialisation &) = delete;
    ComInitialisation &operator=(const ComInitialisation &) = delete;
    ~ComInitialisation()
    {
        if (SUCCEEDED(m_result))
            CoUninitialize();
    }

private:
    HRESULT m_result;
};

QString text(const wchar_t *buffer)
{
    return QString::fromWCharArray(buffer);
}

} // namespace

void readShellLink(const QString &file, TLinkInfoW &info)
{
    const ComInitialisation com;
    Com<IShellLinkW> link;
    check(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                           link.out()));
    Com<IPersistFile> persist;
    check(link->QueryInterface(IID_IPersistFile, persist.out()));
    const QString native = QDir::toNativeSeparators(file);
    check(persist->Load(reinterpret_cast<LPCOLESTR>(native.utf16()), STGM_READ));
    check(link->Resolve(nullptr, SLR_NO_UI | SLR_ANY_MATCH));

    // Success codes that find nothing (S_FALSE) leave the buffer empty.
    wchar_t buffer[BufferCharacters + 1] = {};
    check(link->GetPath(buffer, BufferCharacters, nullptr, SLGP_UNCPRIORITY));
    info.Path = text(buffer);
    std::fill(std::begin(buffer), std::end(buffer), L'\0');
    check(link->GetArguments(buffer, BufferCharacters));
    info.Arguments = text(buffer);
    std::fill(std::begin(buffer), std::end(buffer), L'\0');
    check(link->GetDescription(buffer, BufferCharacters));
    info.Description = text(buffer);
    std::fill(std::begin(buffer), std::end(buffer), L'\0');
    check(link->GetWorkingDirectory(buffer, BufferCharacters));
    info.WorkingDirectory = text(buffer);
    std::fill(std::begin(buffer), std::end(buffer), L'\0');
    int index = 0;
    check(link->GetIconLocation(buffer, BufferCharacters, &index));
    info.IconPath = text(buffer);
    info.IconIndex = qint32(index);
}

} // namespace ShortcutReaders
