// COM for the main thread, as a single-threaded apartment (the window's thread).
#include "../host_platform.h"

#include <objbase.h>

namespace host_platform {

ComApartment::ComApartment()
{
    const HRESULT result = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE: already initialised on this thread, which still needs its matching uninitialise.
    m_initialised = SUCCEEDED(result);
}

ComApartment::~ComApartment()
{
    if (m_initialised)
        ::CoUninitialize();
}

} // namespace host_platform
