// JAWS through its automation object, reached by name at run time (nothing
// of JAWS is linked or shipped). Its object exists wherever JAWS is
// installed, running or not, so whether JAWS runs is told by its window.
// SayString returns at once: JAWS gives no end, and the duck follows the
// estimate. Braille goes through a JAWS script function.
#include <windows.h>
#include <oleauto.h>

#include <string>

#include "platform/win32/reader.h"

namespace {

class JawsReader final : public win32::Reader {
public:
    ~JawsReader() override { release(); }
    const char* name() const override { return "JAWS"; }
    bool running() override;
    win32::Said say(const std::wstring& text) override {
        return call(sayString_, {text}, true) ? win32::Said::HandedOver : win32::Said::Gone;
    }
    void braille(const std::wstring& text) override;
    void cancel() override { call(stopSpeech_, {}, false); }

private:
    bool create();
    void release();
    bool call(DISPID id, std::initializer_list<std::wstring> texts, bool flushFalse);

    IDispatch* api_ = nullptr;
    DISPID sayString_ = 0, stopSpeech_ = 0, runFunction_ = 0;
};

bool JawsReader::running() {
    if (!FindWindowW(L"JFWUI2", nullptr)) {
        release();
        return false;
    }
    return api_ || create();
}

bool JawsReader::create() {
    CLSID id;
    if (FAILED(CLSIDFromProgID(L"FreedomSci.JawsApi", &id))) return false;
    if (FAILED(CoCreateInstance(id, nullptr, CLSCTX_ALL, IID_IDispatch, reinterpret_cast<void**>(&api_)))) {
        api_ = nullptr;
        return false;
    }
    const wchar_t* names[] = {L"SayString", L"StopSpeech", L"RunFunction"};
    DISPID* ids[] = {&sayString_, &stopSpeech_, &runFunction_};
    for (int i = 0; i < 3; ++i) {
        LPOLESTR name = const_cast<LPOLESTR>(names[i]);
        if (FAILED(api_->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, ids[i]))) {
            release();
            return false;
        }
    }
    return true;
}

void JawsReader::release() {
    if (api_) api_->Release();
    api_ = nullptr;
}

// The script function's argument is a quoted string, which has no escape
// for a quote: a double quote in the text becomes a single one.
void JawsReader::braille(const std::wstring& text) {
    std::wstring quoted = text;
    for (wchar_t& c : quoted)
        if (c == L'"') c = L'\'';
    call(runFunction_, {L"BrailleMessage(\"" + quoted + L"\")"}, false);
}

// Invokes a method with string arguments (and, for SayString, flush = false:
// the text queues behind what JAWS says, as the game's texts do). True when
// it succeeded and did not answer false.
bool JawsReader::call(DISPID id, std::initializer_list<std::wstring> texts, bool flushFalse) {
    if (!api_) return false;
    VARIANT args[2];
    UINT count = 0;
    if (flushFalse) {  // the last argument goes first
        VariantInit(&args[count]);
        args[count].vt = VT_BOOL;
        args[count++].boolVal = VARIANT_FALSE;
    }
    for (const std::wstring& text : texts) {
        VariantInit(&args[count]);
        args[count].vt = VT_BSTR;
        args[count++].bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    }
    DISPPARAMS params{args, nullptr, count, 0};
    VARIANT result;
    VariantInit(&result);
    HRESULT hr = api_->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    for (UINT i = 0; i < count; ++i) VariantClear(&args[i]);
    bool ok = SUCCEEDED(hr) && !(result.vt == VT_BOOL && result.boolVal == VARIANT_FALSE);
    VariantClear(&result);
    return ok;
}

}  // namespace

namespace win32 {

std::unique_ptr<Reader> jaws_reader() { return std::make_unique<JawsReader>(); }

}  // namespace win32
