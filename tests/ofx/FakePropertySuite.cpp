#include "FakePropertySuite.h"

namespace {

FakeValue* slot(OfxPropertySetHandle set, const char* name, int index) {
    if (index < 0)
        return nullptr;
    auto& values = set->values[name];
    if (values.size() <= size_t(index))
        values.resize(index + 1);
    return &values[index];
}

OfxStatus find(OfxPropertySetHandle set, const char* name, int index, const FakeValue** out) {
    auto found = set->values.find(name);
    if (found == set->values.end())
        return kOfxStatErrUnknown;
    if (index < 0 || size_t(index) >= found->second.size())
        return kOfxStatErrBadIndex;
    *out = &found->second[index];
    return kOfxStatOK;
}

template <class T, class SET>
OfxStatus setN(OfxPropertySetHandle set, const char* name, int count, const T* values, SET put) {
    for (int i = 0; i < count; ++i)
        put(*slot(set, name, i), values[i]);
    return kOfxStatOK;
}

template <class T, class GET>
OfxStatus getN(OfxPropertySetHandle set, const char* name, int count, T* values, GET get) {
    for (int i = 0; i < count; ++i) {
        const FakeValue* v = nullptr;
        if (OfxStatus status = find(set, name, i, &v))
            return status;
        values[i] = get(*v);
    }
    return kOfxStatOK;
}

const OfxPropertySuiteV1 kSuite = {
    [](OfxPropertySetHandle s, const char* n, int i, void* v) {
        slot(s, n, i)->p = v;
        return kOfxStatOK;
    },
    [](OfxPropertySetHandle s, const char* n, int i, const char* v) {
        slot(s, n, i)->s = v;
        return kOfxStatOK;
    },
    [](OfxPropertySetHandle s, const char* n, int i, double v) {
        slot(s, n, i)->d = v;
        return kOfxStatOK;
    },
    [](OfxPropertySetHandle s, const char* n, int i, int v) {
        slot(s, n, i)->i = v;
        return kOfxStatOK;
    },
    [](OfxPropertySetHandle s, const char* n, int c, void* const* v) {
        return setN(s, n, c, v, [](FakeValue& f, void* x) { f.p = x; });
    },
    [](OfxPropertySetHandle s, const char* n, int c, const char* const* v) {
        return setN(s, n, c, v, [](FakeValue& f, const char* x) { f.s = x; });
    },
    [](OfxPropertySetHandle s, const char* n, int c, const double* v) {
        return setN(s, n, c, v, [](FakeValue& f, double x) { f.d = x; });
    },
    [](OfxPropertySetHandle s, const char* n, int c, const int* v) {
        return setN(s, n, c, v, [](FakeValue& f, int x) { f.i = x; });
    },
    [](OfxPropertySetHandle s, const char* n, int i, void** v) {
        const FakeValue* f = nullptr;
        if (OfxStatus status = find(s, n, i, &f))
            return status;
        *v = f->p;
        return kOfxStatOK;
    },
    [](OfxPropertySetHandle s, const char* n, int i, char** v) {
        const FakeValue* f = nullptr;
        if (OfxStatus status = find(s, n, i, &f))
            return status;
        *v = const_cast<char*>(f->s.c_str());
        return kOfxStatOK;
    },
    [](OfxPropertySetHandle s, const char* n, int i, double* v) {
        const FakeValue* f = nullptr;
        if (OfxStatus status = find(s, n, i, &f))
            return status;
        *v = f->d;
        return kOfxStatOK;
    },
    [](OfxPropertySetHandle s, const char* n, int i, int* v) {
        const FakeValue* f = nullptr;
        if (OfxStatus status = find(s, n, i, &f))
            return status;
        *v = f->i;
        return kOfxStatOK;
    },
    [](OfxPropertySetHandle s, const char* n, int c, void** v) {
        return getN(s, n, c, v, [](const FakeValue& f) { return f.p; });
    },
    [](OfxPropertySetHandle s, const char* n, int c, char** v) {
        return getN(s, n, c, v, [](const FakeValue& f) { return const_cast<char*>(f.s.c_str()); });
    },
    [](OfxPropertySetHandle s, const char* n, int c, double* v) {
        return getN(s, n, c, v, [](const FakeValue& f) { return f.d; });
    },
    [](OfxPropertySetHandle s, const char* n, int c, int* v) {
        return getN(s, n, c, v, [](const FakeValue& f) { return f.i; });
    },
    [](OfxPropertySetHandle s, const char* n) {
        s->values.erase(n);
        return kOfxStatOK;
    },
    [](OfxPropertySetHandle s, const char* n, int* count) {
        auto found = s->values.find(n);
        if (found == s->values.end())
            return kOfxStatErrUnknown;
        *count = int(found->second.size());
        return kOfxStatOK;
    },
};

} // namespace

const OfxPropertySuiteV1* fakePropertySuite() {
    return &kSuite;
}
