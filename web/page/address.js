// The program in the page's address: "#name=hello.q7&source=..." with the
// source as base64url of its UTF-8 bytes, so that a link reopens it.
function toBase64Url(text) {
  const bytes = new TextEncoder().encode(text);
  let binary = "";
  for (const byte of bytes) binary += String.fromCharCode(byte);
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function fromBase64Url(text) {
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  return new TextDecoder().decode(Uint8Array.from(binary, (c) => c.charCodeAt(0)));
}

export function writeAddress(name, source) {
  const params = new URLSearchParams({ name, source: toBase64Url(source) });
  history.replaceState(null, "", "#" + params.toString());
}

// {name, source}, or nothing when the address holds no program.
export function readAddress() {
  const params = new URLSearchParams(location.hash.slice(1));
  if (!params.has("source")) return null;
  try {
    return { name: params.get("name") || "program.q7", source: fromBase64Url(params.get("source")) };
  } catch {
    return null;
  }
}
