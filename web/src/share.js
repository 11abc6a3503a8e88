// Programs in the address's fragment: parameters joined by "&"; code= the program
// deflated and base64url-encoded, src= the program percent-encoded, run to run it
// at once.

function toBase64Url(bytes) {
    let text = '';
    for (let k = 0; k < bytes.length; k += 0x8000)
        text += String.fromCharCode(...bytes.subarray(k, k + 0x8000));
    return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
    const base64 = text.replace(/-/g, '+').replace(/_/g, '/');
    const binary = atob(base64 + '='.repeat((4 - (base64.length % 4)) % 4));
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
}

async function through(stream, bytes) {
    const result = new Response(new Blob([bytes]).stream().pipeThrough(stream));
    return new Uint8Array(await result.arrayBuffer());
}

export async function encodeProgram(program) {
    const bytes = new TextEncoder().encode(program);
    return toBase64Url(await through(new CompressionStream('deflate-raw'), bytes));
}

export async function decodeProgram(code) {
    const bytes = await through(new DecompressionStream('deflate-raw'), fromBase64Url(code));
    return new TextDecoder().decode(bytes);
}

// { program, run }: program is null when the fragment carries none. A fragment that
// cannot be read throws, with the reason.
export async function readFragment(hash) {
    const result = { program: null, run: false };
    for (const part of hash.replace(/^#/, '').split('&')) {
        if (part === 'run') {
            result.run = true;
        } else if (part.startsWith('code=')) {
            result.program = await decodeProgram(part.slice(5));
        } else if (part.startsWith('src=')) {
            // A plus stays a plus: the language's operator, not a blank.
            result.program = decodeURIComponent(part.slice(4));
        }
    }
    return result;
}

export async function linkFor(program, base) {
    return `${base.split('#')[0]}#code=${await encodeProgram(program)}`;
}
