// A song carried in the page's address, after the '#': "n=" the file name, then "z=" the
// song's bytes compressed (deflate-raw, the browser's CompressionStream) or, where a browser
// has no CompressionStream, "t=" the bytes as they are, both in base64url. Nothing is sent
// anywhere: the fragment never leaves the browser.
"use strict";

function base64urlOf(bytes) {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function bytesOfBase64url(text) {
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function throughStream(bytes, transform) {
  const stream = new Blob([bytes]).stream().pipeThrough(transform);
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// The fragment, without '#', for a song file's name and bytes.
async function songFragment(name, bytes) {
  const parameters = new URLSearchParams();
  parameters.set("n", name);
  if (self.CompressionStream) {
    parameters.set("z", base64urlOf(await throughStream(bytes, new CompressionStream("deflate-raw"))));
  } else {
    parameters.set("t", base64urlOf(bytes));
  }
  return parameters.toString();
}

// {name, bytes} from a fragment (with or without '#'), or null when it carries no song.
async function songOfFragment(fragment) {
  const parameters = new URLSearchParams(fragment.replace(/^#/, ""));
  const name = parameters.get("n") || "song.mml";
  if (parameters.has("z")) {
    const packed = bytesOfBase64url(parameters.get("z"));
    return { name, bytes: await throughStream(packed, new DecompressionStream("deflate-raw")) };
  }
  if (parameters.has("t")) return { name, bytes: bytesOfBase64url(parameters.get("t")) };
  return null;
}
