// An AudioWorklet that passes nothing on and reports what reaches it: for each
// stretch of blocks, how many held a sample that was not silence, and the peak.
class SoundTap extends AudioWorkletProcessor {
  constructor() {
    super();
    this.blocks = 0;
    this.heard = 0;
    this.peak = 0;
  }
  process(inputs) {
    const channel = inputs[0] && inputs[0][0];
    let peak = 0;
    if (channel) for (let i = 0; i < channel.length; ++i) peak = Math.max(peak, Math.abs(channel[i]));
    this.blocks++;
    if (peak > 0) this.heard++;
    this.peak = Math.max(this.peak, peak);
    if (this.blocks % 16 === 0) {
      this.port.postMessage({blocks: this.blocks, heard: this.heard, peak: this.peak});
    }
    return true;
  }
}
registerProcessor("sound-tap", SoundTap);
