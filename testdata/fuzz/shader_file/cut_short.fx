header
// Fragment Shader //