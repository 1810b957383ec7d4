// The fixed pipeline's arithmetic for this scene, written out operation by
// operation in the order OpenGL's own generated program takes (one
// positional light at the eye, a local viewer, no attenuation or spot, one
// colour, exponential fog on the absolute eye depth, texture GL_MODULATE),
// so that a vertex lit here gets the very bits the fixed pipeline gives it.
// OpenGL 2.0 and later entry points, as libOpenGL exports them.
#define GL_GLEXT_PROTOTYPES 1
#include "lighting_program.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <vector>

namespace arrays {

namespace {

const char *const vertexSource = R"(#version 120
attribute vec4 ambient;
attribute vec4 diffuse;
attribute vec4 specular;
void main()
{
    gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex;
    vec4 eye = gl_ModelViewMatrix * gl_Vertex;
    // The normal by the rows of the inverse transpose: dot products.
    mat4 inv = gl_ModelViewMatrixInverse;
    vec3 n = vec3(dot(gl_Normal, inv[0].xyz), dot(gl_Normal, inv[1].xyz), dot(gl_Normal, inv[2].xyz));
    // Scene colour: global ambient times the material's, plus emission.
    vec3 colour = gl_LightModel.ambient.rgb * ambient.rgb + gl_FrontMaterial.emission.rgb;
    vec4 toLight = gl_LightSource[0].position - eye;
    toLight = toLight * inversesqrt(dot(toLight.xyz, toLight.xyz));
    vec3 eyeHat = eye.xyz * inversesqrt(dot(eye.xyz, eye.xyz));
    vec3 halfway = toLight.xyz - eyeHat;
    halfway = halfway * inversesqrt(dot(halfway, halfway));
    float nl = dot(n, toLight.xyz);
    float nh = dot(n, halfway);
    float shininess = gl_FrontMaterial.shininess;
    float litY, litZ;
    if (shininess == 0.0) {
        litY = max(0.0, nl);
        litZ = 0.0 < nl ? 1.0 : 0.0;
    } else {
        litY = max(nl, 0.0);
        float p = pow(max(nh, 0.0), max(min(shininess, 128.0), -128.0));
        litZ = 0.0 >= nl ? 0.0 : p;
    }
    colour = gl_LightSource[0].ambient.rgb * ambient.rgb + colour;
    colour = litY * (gl_LightSource[0].diffuse.rgb * diffuse.rgb) + colour;
    colour = litZ * (gl_LightSource[0].specular.rgb * specular.rgb) + colour;
    gl_FrontColor = vec4(colour, diffuse.a);
    gl_TexCoord[0] = gl_MultiTexCoord0;
    gl_FogFragCoord = abs(eye.z);
}
)";

const char *const fragmentSource = R"(#version 120
uniform bool fogOn;
uniform bool textureOn;
uniform float fogScale; // density / ln 2, as OpenGL keeps it
uniform sampler2D image;
void main()
{
    vec4 colour = gl_Color;
    if (textureOn) colour = texture2DProj(image, gl_TexCoord[0]) * colour;
    if (fogOn) {
        float f = clamp(exp2(-(gl_FogFragCoord * fogScale)), 0.0, 1.0);
        colour.rgb = gl_Fog.color.rgb * (1.0 - f) + colour.rgb * f;
    }
    gl_FragColor = colour;
}
)";

bool compile(GLenum kind, const char *source, GLuint &out, std::string &why)
{
    out = glCreateShader(kind);
    glShaderSource(out, 1, &source, nullptr);
    glCompileShader(out);
    GLint ok = 0;
    glGetShaderiv(out, GL_COMPILE_STATUS, &ok);
    if (ok) return true;
    GLint length = 0;
    glGetShaderiv(out, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(std::size_t(length > 1 ? length : 1));
    glGetShaderInfoLog(out, GLsizei(log.size()), nullptr, log.data());
    std::string text(log.data());
    if (auto nl = text.find('\n'); nl != std::string::npos) text.resize(nl);
    why = std::string(kind == GL_VERTEX_SHADER ? "the vertex" : "the fragment") + " program does not compile: " + text;
    return false;
}

} // namespace

bool makeLightingProgram(LightingProgram &out, std::string &why)
{
    const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
    if (!version) {
        why = "no OpenGL context";
        return false;
    }
    if (version[0] < '2' || version[1] != '.') {
        why = std::string("OpenGL 2.0 is needed for the lighting program; the context has ") + version;
        return false;
    }
    GLuint vs = 0, fs = 0;
    if (!compile(GL_VERTEX_SHADER, vertexSource, vs, why) || !compile(GL_FRAGMENT_SHADER, fragmentSource, fs, why)) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glBindAttribLocation(p, ambientSlot, "ambient");
    glBindAttribLocation(p, diffuseSlot, "diffuse");
    glBindAttribLocation(p, specularSlot, "specular");
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        glDeleteProgram(p);
        why = "the lighting program does not link";
        return false;
    }
    out.program = p;
    out.fogOn = glGetUniformLocation(p, "fogOn");
    out.textureOn = glGetUniformLocation(p, "textureOn");
    out.fogScale = glGetUniformLocation(p, "fogScale");
    out.image = glGetUniformLocation(p, "image");
    return true;
}

} // namespace arrays
