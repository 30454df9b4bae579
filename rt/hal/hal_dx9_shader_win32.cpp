// Shaders compiled at run time with D3DX and the names of their constants
// and samplers, read from the compiler's constant tables.

#include <algorithm>
#include <cctype>
#include <string>

#include "foundation/trace.h"
#include "rt/hal/hal_dx9.h"

namespace {

// Debug information and row-major matrices.
constexpr DWORD compile_flags = D3DXSHADER_DEBUG | D3DXSHADER_PACKMATRIX_ROWMAJOR;

struct compiled_t {
    ID3DXBuffer* code = nullptr;
    ID3DXConstantTable* table = nullptr;
    void release() {
        if (code) code->Release();
        if (table) table->Release();
        code = nullptr;
        table = nullptr;
    }
};

// Some compilers report success for code they could not finish, so the
// result counts only with a constant table and bytecode that starts with
// the stage's version token and ends with the end token.
bool usable(const compiled_t& c, bool pixel) {
    if (!c.code || !c.table) return false;
    DWORD size = c.code->GetBufferSize();
    if (size < 8 || size % 4 != 0) return false;
    const DWORD* tokens = static_cast<const DWORD*>(c.code->GetBufferPointer());
    DWORD kind = tokens[0] >> 16;
    return kind == (pixel ? 0xFFFFu : 0xFFFEu) && tokens[size / 4 - 1] == 0x0000FFFF;
}

// The compiler's messages on one line: its line breaks become "; ".
std::string one_line(ID3DXBuffer* messages) {
    std::string text;
    if (messages)
        text.assign(static_cast<const char*>(messages->GetBufferPointer()), messages->GetBufferSize());
    while (!text.empty() && (text.back() == '\0' || std::isspace(static_cast<unsigned char>(text.back()))))
        text.pop_back();
    std::string out;
    for (char c : text) {
        if (c == '\r') continue;
        if (c == '\n') {
            out += "; ";
        } else {
            out += c;
        }
    }
    return out.empty() ? std::string("the compiler gave no usable code and no message") : out;
}

// Whether the messages name an error: "error X1234" from the system's
// compiler, "E1234:" from others, which may name one and still return
// code (Wine's gives up on what it has not implemented that way).
bool names_error(const std::string& messages) {
    if (messages.find("error X") != std::string::npos) return true;
    for (size_t at = messages.find('E'); at != std::string::npos; at = messages.find('E', at + 1)) {
        size_t digits = 0;
        while (digits < 4 && at + 1 + digits < messages.size() &&
               std::isdigit(static_cast<unsigned char>(messages[at + 1 + digits])))
            ++digits;
        if (digits == 4 && at + 5 < messages.size() && messages[at + 5] == ':' && (at == 0 || messages[at - 1] == ' '))
            return true;
    }
    return false;
}

// A stage that does not compile is reported with the compiler's messages.
compiled_t compile(const char* name, const char* text, const char* header, const char* profile, bool pixel,
                   trace_c* log) {
    std::string source = "#define DX9\n";
    if (header) source += header;
    source += text;
    compiled_t c;
    ID3DXBuffer* errors = nullptr;
    HRESULT hr = D3DXCompileShader(source.c_str(), UINT(source.size()), nullptr, nullptr, "main", profile,
                                   compile_flags, &c.code, &errors, &c.table);
    const std::string messages = one_line(errors);
    if (FAILED(hr) || !usable(c, pixel) || names_error(messages)) {
        c.release();
        if (log)
            log->error("Shader %s: the %s stage (%s) did not compile: %s", name, pixel ? "pixel" : "vertex", profile,
                       messages.c_str());
    }
    if (errors) errors->Release();
    return c;
}

bool is_sampler(D3DXPARAMETER_TYPE type) { return type >= D3DXPT_SAMPLER && type <= D3DXPT_SAMPLERCUBE; }

// Calls back with each top-level constant's name, register and whether it is a sampler.
template <class F>
void walk_table(ID3DXConstantTable* table, F&& visit) {
    D3DXCONSTANTTABLE_DESC desc;
    if (!table || FAILED(table->GetDesc(&desc))) return;
    for (UINT i = 0; i < desc.Constants; ++i) {
        D3DXHANDLE handle = table->GetConstant(nullptr, i);
        D3DXCONSTANT_DESC constant;
        UINT count = 1;
        if (!handle || FAILED(table->GetConstantDesc(handle, &constant, &count)) || !constant.Name) continue;
        visit(constant.Name, int32_t(constant.RegisterIndex), is_sampler(constant.Type));
    }
}

}  // namespace

int32_t hal_dx9_c::add_shader(const char* name, const char* vertex, const char* geometry, const char* fragment,
                              const char* header) {
    (void)geometry;  // Direct3D 9 has no geometry stage
    if (!vertex && !fragment) return -1;
    hal_dx9_shader_t s;
    s.name = name ? name : "";
    compiled_t vs, ps;
    bool ok = true;
    if (vertex) {
        vs = compile(s.name.c_str(), vertex, header, D3DXGetVertexShaderProfile(device), false, log);
        ok = vs.code && SUCCEEDED(device->CreateVertexShader(static_cast<const DWORD*>(vs.code->GetBufferPointer()),
                                                             &s.vertex));
    }
    if (ok && fragment) {
        ps = compile(s.name.c_str(), fragment, header, D3DXGetPixelShaderProfile(device), true, log);
        ok = ps.code && SUCCEEDED(device->CreatePixelShader(static_cast<const DWORD*>(ps.code->GetBufferPointer()),
                                                            &s.pixel));
    }
    if (vs.code) vs.code->Release();
    if (ps.code) ps.code->Release();
    s.vertex_table = vs.table;
    s.pixel_table = ps.table;
    if (!ok) {
        if (s.vertex) s.vertex->Release();
        if (s.pixel) s.pixel->Release();
        if (s.vertex_table) s.vertex_table->Release();
        if (s.pixel_table) s.pixel_table->Release();
        return -1;
    }

    // Samplers of the vertex stage are not bound.
    walk_table(s.vertex_table, [&](const char* n, int32_t reg, bool sampler) {
        if (!sampler) s.constants.push_back(hal_dx9_constant_t{n, reg, -1});
    });
    walk_table(s.pixel_table, [&](const char* n, int32_t reg, bool sampler) {
        if (sampler) {
            s.samplers.push_back(hal_dx9_sampler_t{n, reg});
            return;
        }
        for (hal_dx9_constant_t& c : s.constants) {
            if (c.name == n) {
                c.pixel_register = reg;
                return;
            }
        }
        s.constants.push_back(hal_dx9_constant_t{n, -1, reg});
    });
    std::sort(s.constants.begin(), s.constants.end(),
              [](const hal_dx9_constant_t& a, const hal_dx9_constant_t& b) { return a.name < b.name; });
    std::sort(s.samplers.begin(), s.samplers.end(),
              [](const hal_dx9_sampler_t& a, const hal_dx9_sampler_t& b) { return a.name < b.name; });
    shaders.push_back(std::move(s));
    return int32_t(shaders.size() - 1);
}
