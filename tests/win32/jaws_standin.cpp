// A stand-in JAWS for the tests, in two parts built from this file:
//  - jaws_standin.dll, the automation object (ProgID FreedomSci.JawsApi,
//    registered in the test's Wine prefix as an in-process server), which
//    answers SayString, StopSpeech and RunFunction by name, as JAWS's does,
//    and appends one line per call to the file named by JAWS_STANDIN_LOG:
//      say FLUSH TEXT     SayString(TEXT, FLUSH), FLUSH 0 or 1 (false,
//                         and no line, while the window is not there)
//      stop               StopSpeech()
//      run FUNCTION       RunFunction(FUNCTION)
//  - jaws_window.exe, the window by which the game tells that JAWS runs
//    (class JFWUI2); it prints "ready" and lives until it is ended.
#include <windows.h>
#include <oleauto.h>

#include <cstdio>
#include <string>

#ifdef JAWS_STANDIN_WINDOW

int main() {
    WNDCLASSW c{};
    c.lpfnWndProc = DefWindowProcW;
    c.hInstance = GetModuleHandleW(nullptr);
    c.lpszClassName = L"JFWUI2";
    if (!RegisterClassW(&c) || !CreateWindowW(L"JFWUI2", L"JAWS", 0, 0, 0, 10, 10, nullptr, nullptr,
                                              c.hInstance, nullptr))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    MSG m;
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
    return 0;
}

#else

namespace {

// {6F3C2B1A-5E4D-4C3B-9A2F-1E0D9C8B7A61}: the stand-in's own class id.
const CLSID STANDIN = {0x6F3C2B1A, 0x5E4D, 0x4C3B, {0x9A, 0x2F, 0x1E, 0x0D, 0x9C, 0x8B, 0x7A, 0x61}};
enum Id : DISPID { SAY = 1, STOP = 2, RUN = 3 };
CRITICAL_SECTION logLock;

std::string utf8(const wchar_t* text, UINT length) {
    int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), n, nullptr, nullptr);
    return out;
}

void note(const std::string& line) {
    wchar_t path[MAX_PATH];
    if (!GetEnvironmentVariableW(L"JAWS_STANDIN_LOG", path, MAX_PATH)) return;
    EnterCriticalSection(&logLock);
    HANDLE f = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0,
                           nullptr);
    if (f != INVALID_HANDLE_VALUE) {
        DWORD done = 0;
        std::string text = line + "\n";
        WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
        CloseHandle(f);
    }
    LeaveCriticalSection(&logLock);
}

std::string text_of(const VARIANT& v) {
    if (v.vt != VT_BSTR) return "(not a string)";
    return utf8(v.bstrVal, SysStringLen(v.bstrVal));
}

class Api final : public IDispatch {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = iid == IID_IUnknown || iid == IID_IDispatch ? this : nullptr;
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        LONG left = InterlockedDecrement(&refs_);
        if (left == 0) delete this;
        return static_cast<ULONG>(left);
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
        *n = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
        static const struct { const wchar_t* name; DISPID id; } known[] = {
            {L"SayString", SAY}, {L"StopSpeech", STOP}, {L"RunFunction", RUN}};
        HRESULT hr = S_OK;
        for (UINT i = 0; i < count; ++i) {
            ids[i] = DISPID_UNKNOWN;
            for (const auto& k : known)
                if (_wcsicmp(names[i], k.name) == 0) ids[i] = k.id;
            if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
        }
        return hr;
    }
    // Arguments come last first, as IDispatch passes them.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT* result, EXCEPINFO*,
                                     UINT*) override {
        // As JAWS's object does, SayString answers false while JAWS is not
        // running (here: while its window is not there).
        bool running = FindWindowW(L"JFWUI2", nullptr) != nullptr;
        if (id == SAY && p->cArgs == 2) {
            bool flush = p->rgvarg[0].vt == VT_BOOL && p->rgvarg[0].boolVal != VARIANT_FALSE;
            if (running) note(std::string("say ") + (flush ? "1 " : "0 ") + text_of(p->rgvarg[1]));
        } else if (id == STOP && p->cArgs == 0) {
            note("stop");
        } else if (id == RUN && p->cArgs == 1) {
            note("run " + text_of(p->rgvarg[0]));
        } else {
            note("bad call " + std::to_string(id) + " with " + std::to_string(p->cArgs) + " arguments");
            return DISP_E_BADPARAMCOUNT;
        }
        if (result) {
            VariantInit(result);
            result->vt = VT_BOOL;
            result->boolVal = running || id != SAY ? VARIANT_TRUE : VARIANT_FALSE;
        }
        return S_OK;
    }

private:
    LONG refs_ = 1;
};

class Factory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = iid == IID_IUnknown || iid == IID_IClassFactory ? this : nullptr;
        return *out ? S_OK : E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        Api* api = new Api;
        HRESULT hr = api->QueryInterface(iid, out);
        api->Release();
        if (SUCCEEDED(hr)) note("created");
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};
Factory factory;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) InitializeCriticalSection(&logLock);
    return TRUE;
}

extern "C" __declspec(dllexport) HRESULT WINAPI DllGetClassObject(REFCLSID id, REFIID iid, void** out) {
    if (!IsEqualCLSID(id, STANDIN)) return CLASS_E_CLASSNOTAVAILABLE;
    return factory.QueryInterface(iid, out);
}

// Never unloaded while the game holds the object; COM asks all the same.
extern "C" __declspec(dllexport) HRESULT WINAPI DllCanUnloadNow() { return S_FALSE; }

#endif
